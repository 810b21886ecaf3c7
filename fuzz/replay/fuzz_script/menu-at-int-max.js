// A menu asked to open at the far end of int's range overflowed its placement (UBSan).
__pool.forEach(function (o) { ["Popup", "PopUpMenu", "TrackPopup"].forEach(function (m) { if (typeof o[m] === "function") { try { o[m](2147483647, 2147483647); } catch (e) {} } }); });
__host('key', 27);
__pool.forEach(function (o) { ["Popup", "PopUpMenu", "TrackPopup"].forEach(function (m) { if (typeof o[m] === "function") { try { o[m](__pool[0], 2147483647, 2147483647); } catch (e) {} } }); });
