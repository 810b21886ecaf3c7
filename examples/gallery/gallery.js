// The gallery's page script.
var clicks = 0;

function galleryClicked(x, y) {
  clicks++;
  print("gallery: click " + clicks + " at " + x + "," + y);
  if (x < 40 && y < 40) showGalleryMenu();
}

var menuChoices = 0;
function showGalleryMenu() { galleryMenu.Popup(); }
function galleryChose() { menuChoices++; print("gallery: menu choice " + menuChoices); }
