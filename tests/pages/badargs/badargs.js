// Methods that open a modal loop wait for input; they are called elsewhere.
var modal = { Popup: 1, PopUpMenu: 1, PopWindow: 1, TrackPopup: 1 };
var oddArgs = [
  [], [undefined], [null], [{}], [[]], ["x"], [""], [-1], [0], [1], [2147483648], [-2147483649], [1e300], [NaN],
  [true], [false], [function () { return 1; }], [{ toString: function () { throw "boom"; } }],
  ["x", "y", "z", 1, 2, 3, null, {}], [1, -1], [-5, 100000], ["\ud800"], [aMenu], [aMenu.anItem],
];
var calls = 0, threw = 0;

function methodsOf(o) {
  var names = {};
  for (var p = Object.getPrototypeOf(o); p && p !== Object.prototype; p = Object.getPrototypeOf(p))
    Object.getOwnPropertyNames(p).forEach(function (n) {
      if (n !== "constructor" && typeof p[n] === "function") names[n] = 1;
    });
  return Object.keys(names);
}

function hammer(o) {
  methodsOf(o).forEach(function (m) {
    if (modal[m]) return;
    oddArgs.forEach(function (args) {
      calls++;
      try { o[m].apply(o, args); } catch (e) { threw++; }
    });
  });
}

function widgetClasses() {
  return Object.getOwnPropertyNames(this).filter(function (n) {
    return /^JS/.test(n) && typeof this[n] === "function";
  }, this);
}

function run() {
  hammer(aMenu);
  hammer(aMenu.anItem);
  widgetClasses().forEach(function (name) {
    var made = [];
    try { made.push(new this[name]()); } catch (e) { threw++; }
    try { made.push(this[name]()); } catch (e) { threw++; }
    made.forEach(function (o) { if (o) hammer(o); });
  }, this);
  return calls;
}
