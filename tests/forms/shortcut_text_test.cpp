/*
 * Checks that shortcut texts and shortcut values convert into each other, first with chosen texts,
 * then by trying key codes and modifiers in bulk.
 */
#include "forms/menus.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

namespace {

namespace k = plat::key;

TEST(ShortCutTextTest, TextsReadBackAsTheirShortcut) {
  struct Case {
    std::u16string_view text;
    TShortCut shortcut;
  };
  // Text that cannot be read gives scNone, the same as empty text. In "Ctrl++" the first plus
  // separates and the second is the key.
  const Case cases[] = {
      {u"Ctrl+Alt+F12", static_cast<TShortCut>(scCtrl | scAlt | k::F12)},
      {u"Shift+A", static_cast<TShortCut>(scShift | 'A')},
      {u"", scNone},
      {u"alt+ctrl+f12", static_cast<TShortCut>(scCtrl | scAlt | k::F12)}, // any case and order
      {u"Ctrl++", static_cast<TShortCut>(scCtrl | k::OemPlus)},
      {u"Num 5", static_cast<TShortCut>(k::Numpad0 + 5)},
      {u"Hyper+Q", scNone},   // unknown modifier
      {u"Ctrl+", scNone},     // no key
      {u"Ctrl+Nope", scNone}, // unknown key
      {u"F25", scNone},
  };
  for (const Case &c : cases)
    EXPECT_EQ(TextToShortCut(c.text), c.shortcut) << WideToUtf8(WideString(c.text));
}

TEST(ShortCutTextTest, EveryTextShortCutToTextMakesRoundTrips) {
  // Ties the literals in the loop below to the modifier constants; 0xE000 is all three together.
  static_assert(scShift == 0x2000 && scCtrl == 0x4000 && scAlt == 0x8000);
  for (int mods : {0, 0x2000, 0x4000, 0x8000, 0xE000}) {
    // Key 0 is left out because it means no key.
    for (int key = 1; key <= 0xFF; ++key) {
      const TShortCut shortcut = static_cast<TShortCut>(key | mods);
      const WideString text = ShortCutToText(shortcut);
      // Codes without a name give empty text and are skipped, since that would read back as
      // scNone.
      if (!text.empty()) {
        EXPECT_EQ(TextToShortCut(text), shortcut) << WideToUtf8(text);
      }
    }
  }
}

} // namespace
