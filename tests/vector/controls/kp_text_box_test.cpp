#include "forms/menus.h"
#include "platform/headless/headless_window_system.h"
#include "platform/messages.h"
#include "tests/support/expected_failures.h"
#include "tests/vector/controls/controls_fixture.h"
#include "vector/controls/kp_text_box.h"
#include "vector/core/kp_caret.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_font_brush.h"

#include <string>

using namespace controls_testing;

namespace {

class TextBoxTest : public ControlsTest {
protected:
  TextBoxTest() {
    app.SetWindowSystem(&windows);
    SetMenuPresenter(&menus);
  }
  ~TextBoxTest() override {
    scene.reset(); // the boxes' last focus loss confirms into this fixture's counters
    SetMenuPresenter(nullptr);
    app.SetWindowSystem(nullptr);
  }

  // A focused box (all selected, as a new focus leaves it) holding Text.
  TkpTextBox *Focused(const char *text) {
    auto *box = Add<TkpTextBox>(10, 10, 150, 24);
    box->SetText(W(text));
    box->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    box->OnChangeTracking = TNotifyEvent::FromFunction([this](TObject *) { ++tracked; });
    box->SetFocus();
    return box;
  }
  void Key(int key, TShiftState shift = {}) {
    scene->KeyDown(static_cast<uint16_t>(key), 0, shift);
    scene->KeyUp(static_cast<uint16_t>(key), 0, shift);
  }
  void Type(const char *text, TShiftState shift = {}) {
    for (const char *c = text; *c; ++c)
      scene->KeyPress(static_cast<char16_t>(*c), shift);
  }
  // Clipboard replies arrive on the loop.
  void Settle() { loop.process_messages(); }
  WideString Clipboard() {
    WideString out = u"<none>";
    windows.request_clipboard_text([&](std::optional<WideString> text) {
      if (text)
        out = *text;
    });
    Settle();
    return out;
  }
  static void Caret(TkpTextBox *box, int at) {
    box->SetSelLength(0);
    box->SetCaretPosition(at);
  }

  plat::HeadlessWindowSystem windows{loop};
  TScriptedMenuPresenter menus;
  int changes = 0;
  int tracked = 0;
};

TEST_F(TextBoxTest, FocusSelectsAllAndASecondClickPlacesTheCaret) {
  auto *box = Add<TkpTextBox>(10, 10, 150, 24);
  box->SetText(u"hello world");
  DrawAll();
  scene->MouseDown(mbLeft, {ssLeft}, 12, 20);
  scene->MouseUp(mbLeft, {}, 12, 20);
  EXPECT_TRUE(box->IsFocused());
  EXPECT_EQ(box->SelStart(), 0);
  EXPECT_EQ(box->SelLength(), 11);
  scene->MouseDown(mbLeft, {ssLeft}, 12, 20);
  scene->MouseUp(mbLeft, {}, 12, 20);
  EXPECT_EQ(box->SelLength(), 0);
  EXPECT_EQ(box->CaretPosition(), 0);
}

TEST_F(TextBoxTest, WordMovesAndShiftSelection) {
  auto *box = Focused("abc def");
  Caret(box, 7);
  Key(plat::key::Left, {ssCtrl});
  EXPECT_EQ(box->CaretPosition(), 4);
  Caret(box, 0);
  Key(plat::key::Right, {ssCtrl});
  EXPECT_EQ(box->CaretPosition(), 4);
  box->SetText(u"abcdefg");
  Caret(box, 5);
  Key(plat::key::Left, {ssShift});
  Key(plat::key::Left, {ssShift});
  EXPECT_EQ(box->SelStart(), 3);
  EXPECT_EQ(box->SelLength(), 2);
  EXPECT_EQ(box->SelText(), u"de");
}

TEST_F(TextBoxTest, EnterConfirmsEveryTimeAfterOneEdit) {
  auto *box = Focused("abc");
  Caret(box, 3);
  Key(plat::key::Return);
  EXPECT_EQ(changes, 0); // nothing changed since the focus came
  Type("d");
  Key(plat::key::Return);
  Key(plat::key::Return);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(box->Text(), u"abcd");
}

TEST_F(TextBoxTest, SameTextTracksNothing) {
  auto *box = Focused("abc");
  tracked = 0;
  box->SetText(u"abc");
  EXPECT_EQ(tracked, 0);
  box->SetText(u"abd");
  EXPECT_EQ(tracked, 1);
}

TEST_F(TextBoxTest, MaxLengthRefusesAWholeOverlongInsert) {
  auto *box = Focused("abc");
  box->SetMaxLength(3);
  Caret(box, 3);
  Type("d");
  EXPECT_EQ(box->Text(), u"abc");
  box->SetSelStart(1);
  box->SetSelLength(1);
  Type("X");
  EXPECT_EQ(box->Text(), u"aXc");
  windows.set_clipboard_text(u"12");
  Caret(box, 3);
  box->SetSelStart(0);
  box->SetSelLength(1);
  Type("v", {ssCtrl});
  Settle();
  EXPECT_EQ(box->Text(), u"aXc"); // "12Xc" is too long as a whole
  EXPECT_EQ(box->SelLength(), 0);
}

TEST_F(TextBoxTest, FilterCharDiscardsLettersAndTheirShortcuts) {
  auto *box = Focused("12");
  box->SetFilterChar(u"0123456789.,-+");
  windows.set_clipboard_text(u"before");
  Type("a");
  EXPECT_EQ(box->Text(), u"12");
  box->SelectAll();
  Type("c", {ssCtrl});
  EXPECT_EQ(Clipboard(), u"before");
  Type("v", {ssCtrl});
  Settle();
  EXPECT_EQ(box->Text(), u"12");
  Key(plat::key::Insert, {ssCtrl});
  EXPECT_EQ(Clipboard(), u"12");
  Caret(box, 2);
  Key(plat::key::Insert, {ssShift});
  Settle();
  EXPECT_EQ(box->Text(), u"1212");
}

TEST_F(TextBoxTest, PasswordCopiesAFixedText) {
  auto *box = Focused("secret");
  box->SetPassword(true);
  box->SetSelStart(1);
  box->SetSelLength(3);
  Type("c", {ssCtrl});
  EXPECT_EQ(Clipboard(), u"Do not peek");
  EXPECT_EQ(box->SelText(), u"ecr");
}

TEST_F(TextBoxTest, CopyCutAndPasteUseTheClipboard) {
  auto *box = Focused("hello world");
  box->SetSelStart(6);
  box->SetSelLength(5);
  Type("c", {ssCtrl});
  EXPECT_EQ(Clipboard(), u"world");
  Type("x", {ssCtrl});
  EXPECT_EQ(box->Text(), u"hello ");
  EXPECT_EQ(Clipboard(), u"world");
  Caret(box, 0);
  int typed = 0;
  box->OnTyping = TNotifyEvent::FromFunction([&](TObject *) { ++typed; });
  Type("v", {ssCtrl});
  EXPECT_EQ(box->Text(), u"hello "); // the text arrives on the loop
  Settle();
  EXPECT_EQ(box->Text(), u"worldhello ");
  EXPECT_EQ(box->CaretPosition(), 5);
  EXPECT_EQ(typed, 1);
  box->SetReadOnly(true);
  Type("v", {ssCtrl});
  Settle();
  EXPECT_EQ(box->Text(), u"worldhello ");
}

TEST_F(TextBoxTest, ForeignClipboardTextIsCleanedAndAFreedBoxIgnoresTheReply) {
  auto *box = Focused("");
  WideString foreign = u"a";
  foreign += char16_t(0xD800); // a lone surrogate
  foreign += u"b";
  foreign += char16_t(0);
  foreign += u"c";
  windows.set_foreign_clipboard(foreign);
  Type("v", {ssCtrl});
  Settle();
  EXPECT_EQ(box->Text().find(char16_t(0xD800)), WideString::npos);
  EXPECT_EQ(box->Text().find(char16_t(0)), WideString::npos);
  EXPECT_EQ(box->Text().front(), u'a');
  Type("v", {ssCtrl});
  TObject::Free(box);
  Settle(); // the reply finds no box
}

struct ScriptedSelection {
  int sel_start, sel_length;
  const char *key; // "type", "paste" or "back"
  const char *text;
};

class TextBoxScriptedSelection : public TextBoxTest,
                                 public testing::WithParamInterface<ScriptedSelection> {};

TEST_P(TextBoxScriptedSelection, EditsStayInsideTheText) {
  const ScriptedSelection &c = GetParam();
  auto *box = Focused("hello");
  windows.set_clipboard_text(u"P");
  box->SetSelLength(0);
  box->SetSelStart(c.sel_start);
  box->SetSelLength(c.sel_length);
  const std::string key = c.key;
  if (key == "type")
    Type("T");
  else if (key == "paste")
    Type("v", {ssCtrl});
  else
    Key(plat::key::Back);
  Settle();
  EXPECT_EQ(box->Text(), W(c.text));
  EXPECT_GE(box->CaretPosition(), 0);
  EXPECT_LE(box->CaretPosition(), static_cast<int>(box->Text().size()));
}

INSTANTIATE_TEST_SUITE_P(Table, TextBoxScriptedSelection,
                         testing::Values(ScriptedSelection{100, 0, "type", "helloT"},
                                         ScriptedSelection{100, 0, "paste", "helloP"},
                                         ScriptedSelection{100, 0, "back", "hell"},
                                         ScriptedSelection{3, -10, "type", "Tlo"},
                                         ScriptedSelection{3, -10, "paste", "Plo"},
                                         ScriptedSelection{3, -10, "back", "lo"}));

TEST_F(TextBoxTest, ZeroFontSizeStillStepsPasswordDots) {
  auto *box = Focused("abc");
  box->SetPassword(true);
  box->Font()->SetSize(0);
  EXPECT_GE(box->GetCharX(2) - box->GetCharX(1), 1.0f);
  DrawAll(); // no division by zero while drawing
}

TEST_F(TextBoxTest, ClearButtonEmptiesAndConfirms) {
  auto *box = Add<TkpTextBoxClearBtn>(10, 10, 150, 24);
  box->SetText(u"query");
  box->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
  DrawAll();
  scene->MouseDown(mbLeft, {ssLeft}, 150, 22); // over the button at the right end
  scene->MouseUp(mbLeft, {}, 150, 22);
  EXPECT_EQ(box->Text(), u"");
  EXPECT_TRUE(box->IsFocused());
  EXPECT_EQ(changes, 1);
}

// The clear-button box's button is a circle of the box's height less its margins, at the right.
TEST_F(TextBoxTest, ClearButtonStaysRound) {
  Add<TkpTextBoxClearBtn>(0, 0, 150, 24);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(139, 6), 0xFF484A4E, 8)) << std::hex << Pixel(139, 6); // inside
  EXPECT_TRUE(Near(Pixel(129, 3), 0xFF1A1D22, 8)) << std::hex << Pixel(129, 3); // its corner
}

// A subclass that keeps its font's colour, as the widget text box does.
class OwnColourBox : public TkpTextBox {
public:
  explicit OwnColourBox(TComponent *owner) : TkpTextBox(owner) { SetKeepFontColor(true); }
};

TEST_F(TextBoxTest, KeepFontColorKeepsTheFontsColourOverTheStyles) {
  auto *plain = Add<TkpTextBox>(10, 10, 100, 24);
  auto *own = Add<OwnColourBox>(10, 50, 100, 24);
  own->Font()->Fill()->SetColor(0xFFFF0000u);
  DrawAll();
  EXPECT_EQ(plain->FontFill()->SolidColor(), 0xFFE6E8EBu); // the style's "foreground"
  EXPECT_EQ(plain->Font()->Fill()->Color(), 0xFFE6E8EBu);
  EXPECT_EQ(own->FontFill()->SolidColor(), 0xFFFF0000u);
}

TEST_F(TextBoxTest, ContextMenuPastes) {
  auto *box = Focused("ab");
  Caret(box, 2);
  windows.set_clipboard_text(u"cd");
  menus.Choose({u"Paste"});
  box->ContextMenu({20, 20});
  ASSERT_EQ(menus.Shown.size(), 5u);
  EXPECT_FALSE(menus.Shown[0].Enabled); // Cut: nothing selected
  EXPECT_TRUE(menus.Shown[2].Enabled);
  Settle();
  EXPECT_EQ(box->Text(), u"abcd");
}

TEST_F(TextBoxTest, ImeSpotFollowsTheCaret) {
  auto *box = Focused("");
  DrawAll();
  const float start = box->GetImeCaretPoint().X;
  EXPECT_FLOAT_EQ(start, box->ContentRect().Left);
  Type("mmm");
  EXPECT_GT(box->GetImeCaretPoint().X, start + 10);
  EXPECT_FLOAT_EQ(box->GetImeCaretPoint().Y, box->ContentRect().Top);
}

TEST_F(TextBoxTest, LongTextScrollsToTheCaret) {
  auto *box = Focused("");
  DrawAll();
  box->SetText(WideString(100000, u'w'));
  Caret(box, 100000);
  EXPECT_GT(box->FirstVisibleChar(), 99900);
  EXPECT_LE(box->GetCharX(100000), box->ContentRect().Right + 1);
  Key(plat::key::Home);
  EXPECT_EQ(box->FirstVisibleChar(), 1);
}

// Pixels: dots, the selection and the caret, on the dark built-in look with light text.
TEST_F(TextBoxTest, DotsSelectionAndCaretArePainted) {
  auto *box = Focused("aaaa");
  box->SetPassword(true);
  box->Font()->SetSize(16);
  Caret(box, 4);
  DrawAll();
  const TkpRect content = box->ContentRect();
  const int mid = static_cast<int>(10 + (content.Top + content.Bottom) / 2);
  const int dot = static_cast<int>(10 + content.Left + 3.5f); // inside the first 7-wide dot
  EXPECT_TRUE(Near(Pixel(dot, mid), 0xFFE6E8EB, 40)) << std::hex << Pixel(dot, mid);
  const int gap = static_cast<int>(10 + content.Left + 7.5f); // between two dots
  EXPECT_FALSE(Near(Pixel(gap, mid), 0xFFE6E8EB, 40));
  TkpCaret *caret = box->Caret();
  ASSERT_NE(caret, nullptr);
  EXPECT_TRUE(caret->Visible());
  const int caret_x = static_cast<int>(10 + box->GetCharX(4) - 1) + 1;
  EXPECT_TRUE(Near(Pixel(caret_x, mid), 0xFFE6E8EB, 40)) << std::hex << Pixel(caret_x, mid);
  box->SetPassword(false);
  box->SelectAll();
  DrawAll();
  const int sel_x = static_cast<int>(10 + content.Left + 2);
  const int sel_y = static_cast<int>(10 + content.Top + 1); // above the glyphs
  const TkpColor selected = Pixel(sel_x, sel_y);
  EXPECT_GT(static_cast<int>(selected & 0xFF), static_cast<int>((selected >> 16) & 0xFF) + 20)
      << std::hex << selected; // the blue selection over the dark background
}

} // namespace
