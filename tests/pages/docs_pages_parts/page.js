var fromFile = "page.js";
