// The gallery's page script. Widgets inside sections are reached through them.
var clicks = 0;

function galleryClicked(x, y) {
  clicks++;
  print("gallery: click " + clicks + " at " + x + "," + y);
}

// The status line, and what it last showed (for the page test).
var shown = "";
function galleryShow(text) {
  galleryButtons.galleryStatus.SetText(text);
  shown = text;
}

var menuChoices = 0, presses = 0;
function showGalleryMenu() { galleryButtons.galleryMenuButton.PopUpMenu(galleryMenu); }
function galleryChose() {
  menuChoices++;
  print("gallery: menu choice " + menuChoices);
  galleryShow("Menu choices: " + menuChoices);
}
function galleryPressed() {
  presses++;
  galleryShow("Button presses: " + presses);
}

// The skinned combo box gets enough rows to scroll.
for (var i = 1; i <= 20; i++) galleryTabsPanel.galleryTabs.galleryChoices.galleryFruit.AddString("Variety " + i);
var comboChoice = "";
function galleryComboChanged(index, text, data) {
  comboChoice = text + (data ? " (" + data + ")" : "");
  galleryShow("Chose " + comboChoice);
}
function galleryComboTyped(text) { galleryShow("Typed " + text); }

function galleryRadioChanged(index) {
  galleryShow("Radio choice: " + (index + 1));
}
function galleryGroupChanged(index) {
  galleryShow("Group choice: " + (index + 1));
}
