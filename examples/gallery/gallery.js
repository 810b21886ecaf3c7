// The gallery's page script.
var clicks = 0;

function galleryClicked(x, y) {
  clicks++;
  print("gallery: click " + clicks + " at " + x + "," + y);
}

var menuChoices = 0, presses = 0;
function showGalleryMenu() { galleryMenuButton.PopUpMenu(galleryMenu); }
function galleryChose() {
  menuChoices++;
  print("gallery: menu choice " + menuChoices);
  galleryStatus.SetText("Menu choices: " + menuChoices);
}
function galleryPressed() {
  presses++;
  galleryStatus.SetText("Button presses: " + presses);
}

// The skinned combo box gets enough rows to scroll.
for (var i = 1; i <= 20; i++) galleryFruit.AddString("Variety " + i);
var comboChoice = "";
function galleryComboChanged(index, text, data) {
  comboChoice = text + (data ? " (" + data + ")" : "");
  galleryStatus.SetText("Chose " + comboChoice);
}
function galleryComboTyped(text) { galleryStatus.SetText("Typed " + text); }

function galleryGroupChanged(index) {
  galleryStatus.SetText("Group choice: " + (index + 1));
}
