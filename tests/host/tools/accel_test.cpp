// Accelerator text and the shared accelerator table.
#include <gtest/gtest.h>

#include <vector>

#include "host/document/accel.h"
#include "host/tools/lutools.h"

namespace {

// Reads back the shared table in two calls: with a null buffer the function returns the number of
// entries, which sizes the vector for the second call.
std::vector<ACCEL> Table() {
  std::vector<ACCEL> v(std::size_t(CopyAcceleratorTableW(g_Haccel, nullptr, 0)));
  if (!v.empty()) CopyAcceleratorTableW(g_Haccel, v.data(), int(v.size()));
  return v;
}

TEST(Accelerator, ParsesText) {
  struct Case {
    const char16_t* text;
    bool ok;
    BYTE fVirt;
    WORD key;
  };
  // Letter and digit keys are virtual-key codes, equal to the upper-case character, so "ctrl+s"
  // and "Ctrl+S" give the same record. Function key codes follow one another, which makes F24
  // VK_F1 + 23. For refused text the last two values are not compared.
  const Case cases[] = {
      {u"Ctrl+S", true, FVIRTKEY | FCONTROL, 'S'},
      {u"ctrl+s", true, FVIRTKEY | FCONTROL, 'S'},
      {u"Control+Shift+F5", true, FVIRTKEY | FCONTROL | FSHIFT, VK_F5},
      {u"Shift + Alt + 1", true, FVIRTKEY | FSHIFT | FALT, '1'},
      {u"F24", true, FVIRTKEY, VK_F1 + 23},
      {u"Del", true, FVIRTKEY, VK_DELETE},
      {u"Shift+Insert", true, FVIRTKEY | FSHIFT, VK_INSERT},
      {u"Alt+PgDn", true, FVIRTKEY | FALT, VK_NEXT},
      {u"Ctrl+Space", true, FVIRTKEY | FCONTROL, VK_SPACE},
      {u"Esc", true, FVIRTKEY, VK_ESCAPE},
      // The automation's spellings too.
      {u"Escape", true, FVIRTKEY, VK_ESCAPE},
      {u"Ctrl+Back", true, FVIRTKEY | FCONTROL, VK_BACK},
      {u"Ctrl+Backspace", true, FVIRTKEY | FCONTROL, VK_BACK},
      {u"shift+Return", true, FVIRTKEY | FSHIFT, VK_RETURN},
      {u"Ctrl+F", true, FVIRTKEY | FCONTROL, 'F'},  // F alone is a letter, not a function key
      // Refused: typing keys without Ctrl or Alt, unknown names, malformed text.
      {u"S", false, 0, 0},
      {u"Shift+A", false, 0, 0},
      {u"Space", false, 0, 0},
      {u"", false, 0, 0},
      {u"Ctrl+", false, 0, 0},
      {u"+S", false, 0, 0},
      {u"Ctrl+Ctrl+S", false, 0, 0},
      {u"Ctrl+Hyper+S", false, 0, 0},
      {u"Ctrl+S+T", false, 0, 0},
      {u"Ctrl+F25", false, 0, 0},
      {u"Ctrl+F0", false, 0, 0},
      {u"Ctrl+F05", false, 0, 0},
      {u"Ctrl+\u00e9", false, 0, 0},
      {u"Ctrl++", false, 0, 0},
  };
  for (const Case& c : cases) {
    // Filled with values that no case expects, so a parse that reports success without setting the
    // record still fails.
    ACCEL a{0xEE, 0xEEEE, 0xEEEE};
    EXPECT_EQ(CLuTools::ParseAccelerator(c.text, a), c.ok) << CString(c.text).ToUtf8();
    if (c.ok) {
      EXPECT_EQ(a.fVirt, c.fVirt) << CString(c.text).ToUtf8();
      EXPECT_EQ(a.key, c.key) << CString(c.text).ToUtf8();
    }
  }
}

TEST(Accelerator, AddAccelarateKeepsOneEntryPerKeyAndCommand) {
  ACCEL rec{};
  ASSERT_TRUE(CLuTools::AddAccelarate(u"Ctrl+S", 8001, &rec));
  EXPECT_EQ(rec.cmd, 8001);
  EXPECT_EQ(rec.key, 'S');
  EXPECT_EQ(rec.fVirt, FVIRTKEY | FCONTROL);
  ASSERT_TRUE(CLuTools::AddAccelarate(u"Ctrl+O", 8002, nullptr));
  // Counts the whole shared table, so this test needs the table to be empty when it starts.
  EXPECT_EQ(Table().size(), 2u);

  // The same command again (a menu rebuilt) replaces its entry.
  ASSERT_TRUE(CLuTools::AddAccelarate(u"Ctrl+Shift+S", 8001, &rec));
  // The same key for another command moves the key.
  ASSERT_TRUE(CLuTools::AddAccelarate(u"Ctrl+O", 8003, nullptr));
  std::vector<ACCEL> t = Table();
  ASSERT_EQ(t.size(), 2u);
  // The order of entries is not assumed. Command 8001 must now sit on Ctrl+Shift+S, and 8003 has
  // taken Ctrl+O, which leaves 8002 without an entry.
  for (const ACCEL& a : t) {
    if (a.cmd == 8001) EXPECT_EQ(a.fVirt, FVIRTKEY | FCONTROL | FSHIFT);
    else EXPECT_EQ(a.cmd, 8003);
  }

  // Failures change nothing, not even the record.
  const HACCEL before = g_Haccel;
  ACCEL untouched{1, 2, 3};
  EXPECT_FALSE(CLuTools::AddAccelarate(u"nonsense", 8004, &untouched));
  EXPECT_FALSE(CLuTools::AddAccelarate(u"Ctrl+Q", 0, &untouched));
  // A command is stored in 16 bits, so 70000 would be cut to 4464 and fire another command if it
  // were not refused.
  EXPECT_FALSE(CLuTools::AddAccelarate(u"Ctrl+Q", 70000, &untouched));
  EXPECT_EQ(untouched.cmd, 3);
  EXPECT_EQ(g_Haccel, before);
  EXPECT_EQ(Table().size(), 2u);
}

TEST(Accelerator, DeadTablesAreRefused) {
  const ACCEL one{FVIRTKEY, VK_F2, 9000};
  HACCEL t = CreateAcceleratorTableW(&one, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CopyAcceleratorTableW(t, nullptr, 0), 1);
  ACCEL out{};
  // Asking for five entries copies and returns only the one that exists.
  EXPECT_EQ(CopyAcceleratorTableW(t, &out, 5), 1);
  EXPECT_EQ(out.cmd, 9000);
  EXPECT_TRUE(DestroyAcceleratorTable(t));
  // The first call ended the handle's life, so destroying it again fails and, below, it counts no
  // entries.
  EXPECT_FALSE(DestroyAcceleratorTable(t));
  EXPECT_EQ(CopyAcceleratorTableW(t, nullptr, 0), 0);
  // A plain F2 press is exactly what the destroyed table held, so the key gives no reason for the
  // 0 expected below.
  MSG msg{};
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_F2;
  EXPECT_EQ(TranslateAcceleratorW(reinterpret_cast<HWND>(std::uintptr_t(0x1234501)), t, &msg), 0);
  // A count of zero or a null array yields no table at all, not an empty one.
  EXPECT_EQ(CreateAcceleratorTableW(&one, 0), nullptr);
  EXPECT_EQ(CreateAcceleratorTableW(nullptr, 3), nullptr);
  EXPECT_EQ(TranslateAcceleratorW(nullptr, g_Haccel, nullptr), 0);
}

}  // namespace
