// The gallery's page script.
var clicks = 0;

function galleryClicked(x, y) {
  clicks++;
  print("gallery: click " + clicks + " at " + x + "," + y);
}
