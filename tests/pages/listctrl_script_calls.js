// Runs a table of [script, expected result] steps in order and returns the
// failures, one a line: "script: got X, expected Y".
function threw(f) {
  try { f(); } catch (e) { return true; }
  return false;
}

function same(a, b) {
  return JSON.stringify(a) === JSON.stringify(b) && typeof a === typeof b;
}

function failures(steps) {
  var out = [];
  steps.forEach(function (step) {
    var got;
    try { got = eval(step[0]); } catch (e) { got = "threw " + e; }
    if (!same(got, step[1]))
      out.push(step[0] + ": got " + JSON.stringify(got) + ", expected " + JSON.stringify(step[1]));
  });
  var text = out.join("\n");
  if (text) print(text);
  return text;
}
