// Runs after the inline script: both see the same global.
var secondRan = typeof clicked === "function";
