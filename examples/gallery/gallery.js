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

// The lists page: the report list gets a row of every kind of cell, a group
// line and its sorted column; the owner-data list fills rows as they show.
var galleryListsPage = galleryTabsPanel.galleryTabs.galleryLists;
(function () {
  var report = galleryListsPage.galleryReport;
  var rows = [
    ["Compile", "true", "done", "2", "100", ""],
    ["Test", "false", "", "1", "60", "gallery-dot.png"],
    ["Package", "false", "later", "0", "15", "gallery-missing.png"],
    ["Deploy", "false", "", "", "0", ""],
  ];
  for (var i = 0; i < rows.length; i++) report.InsertItem(i, rows[i]);
  report.SortColumn(0, true);
  report.InsertGroupLine(2, "gallery.list.group");
  report.SetHeadCheck(1, false);
  galleryListsPage.galleryMillion.vSetItemCount(1000000);
})();
var galleryListSorts = 0;
function galleryListSorted(column, direction) {
  galleryListSorts++;
  galleryShow("Sorted column " + (column + 1) + (direction ? " ascending" : " descending"));
}
var galleryListFills = 0;
function galleryFillRows(first, last, list) {
  galleryListFills++;
  for (var r = first; r <= last; r++)
    list.vSetItemValue(r, "Row " + (r + 1) + "," + (r * r) + ",0x" + r.toString(16));
}
