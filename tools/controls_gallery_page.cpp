/*
 * Builds a page that shows controls as a grid, with one row per entry of a table and one column
 * per state. The table pairs a caption with a factory, and the helpers before it fill new controls
 * with sample content for those factories. The page builder calls the factory anew for each cell,
 * sizes the control by its class, attaches it and then puts it into the column's state. The row
 * count decides the page height, so callers size their scene or form from it first and put the
 * root into the scene before building the page.
 */
#include "tools/controls_gallery_page.h"

#include "forms/drawn_menu.h"
#include "forms/form.h"
#include "vector/core/kp_custom_scene.h"

#include "rtl/dates.h"
#include "vector/controls/kp_blur_rectangle.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_calendar.h"
#include "vector/controls/kp_callout.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_color_controls.h"
#include "vector/controls/kp_combo_box.h"
#include "vector/controls/kp_compound_editors.h"
#include "vector/controls/kp_ellipses.h"
#include "vector/controls/kp_expander.h"
#include "vector/controls/kp_extras.h"
#include "vector/controls/kp_grid.h"
#include "vector/controls/kp_image_control.h"
#include "vector/controls/kp_image_list_box.h"
#include "vector/controls/kp_layouts.h"
#include "vector/controls/kp_list_box.h"
#include "vector/controls/kp_memo.h"
#include "vector/controls/kp_menu_look.h"
#include "vector/controls/kp_number_box.h"
#include "vector/controls/kp_picture_buttons.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/controls/kp_progress.h"
#include "vector/controls/kp_scroll_box.h"
#include "vector/controls/kp_splitter.h"
#include "vector/controls/kp_string_list_box.h"
#include "vector/controls/kp_tab_control.h"
#include "vector/controls/kp_text_box.h"
#include "vector/controls/kp_text_control.h"
#include "vector/controls/kp_track.h"
#include "vector/controls/kp_tree_view.h"
#include "vector/controls/kp_window.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_shapes.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_wide_strings.h"

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The height the check family's styles are drawn for: taller, their box would stretch.
constexpr float kCheckHeight = 22.0f;
// Height given to progress bars, which are centred in the cell instead of filling it.
constexpr float kBarHeight = 10.0f;
// Height given to the editors of one text line: text boxes, combo boxes and calendar boxes.
constexpr float kEditHeight = 24.0f;

// One line of the gallery. The page builder calls make once per column and attaches each result to
// a different cell, so make has to return a new, unattached control on each call and not a shared
// one.
struct Row {
  // Drawn to the left of the row. It is plain text and need not be a class name, as "Password" and
  // "Open menu" show.
  const char *name;
  std::function<TkpVisualObject *()> make;
};

// Serves classes whose only sample content is a text. As in the other helpers here the control
// gets no owner; the caller attaches it to a parent.
template <class T> TkpVisualObject *Captioned(const WideString &text) {
  auto *control = new T(nullptr);
  control->SetText(text);
  return control;
}

// A 64 x 40 gradient. Red grows with x up to 63 * 4 = 252 and green with y up to 39 * 6 = 234, so
// neither spills out of its byte into the next channel; blue stays at A0 and alpha at FF.
TkpVisualObject *Picture() {
  auto *well = new TkpImageControl(nullptr);
  TLocal<TkpBitmap> picture(64, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x)
      picture.Bits()[y * 64 + x] = 0xFF000000u | ((x * 4) << 16) | ((y * 6) << 8) | 0xA0u;
  well->SetBitmap(&picture);
  return well;
}

// A 24 x 24 picture: a disc shading from blue to orange on a transparent ground.
void FillIcon(TkpBitmap &icon) {
  // The bitmap may arrive in another size, such as the 1 x 1 of BitmapButton. It has to be 24 x 24
  // before the loop addresses its pixels as y * 24 + x.
  icon.SetSize(24, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      // Distances are taken from (12, 12). The limit 120 lies between 10 * 10 and 11 * 11, so
      // along the middle row the disc covers x = 2 to 22. Over that span red runs from 58 to 238,
      // and down the middle column blue falls from 204 to 44, all within a byte.
      const int dx = x - 12, dy = y - 12;
      icon.Bits()[y * 24 + x] = dx * dx + dy * dy <= 120 ? 0xFF000000u | ((40 + x * 9) << 16) |
                                                               (120u << 8) | (220 - y * 8)
                                                         : 0u;
    }
}

template <class T> TkpVisualObject *BitmapButton(const WideString &text) {
  auto *button = new T(nullptr);
  button->SetText(text);
  TLocal<TkpBitmap> icon(1, 1);
  FillIcon(icon);
  button->SetBitmap(&icon);
  // The same size as in PathButton, so picture and path buttons can be compared side by side.
  button->SetBitmapSize(28);
  return button;
}

// A five-pointed star.
constexpr const char *kStarPath = "M 12,0 L 15,8 L 24,9 L 17,15 L 19,24 L 12,19 L 5,24 L 7,15 "
                                  "L 0,9 L 9,8 Z";

template <class T> TkpVisualObject *PathButton(const WideString &text) {
  auto *button = new T(nullptr);
  button->SetText(text);
  // The star's coordinates run from 0 to 24 on both axes. It is filled in one colour with the
  // stroke switched off, so no outline thickens its points.
  button->Path()->SetData(kStarPath);
  button->PathFill()->SetSolidColor(0xFFFFC940u);
  button->PathStroke()->SetStyle(plBrushNone);
  button->SetPathSize(28);
  return button;
}

// The fill tells the shapes apart, while the white outline is the same for all of them and keeps
// the edge visible against the page.
template <class T> TkpVisualObject *Shape(TkpColor fill) {
  auto *shape = new T(nullptr);
  shape->Fill()->SetSolidColor(fill);
  shape->Stroke()->SetSolidColor(0xFFFFFFFFu);
  return shape;
}

template <class T> TkpVisualObject *Progress() {
  auto *bar = new T(nullptr);
  // A value above zero, so that the picture shows a filled part.
  bar->SetValue(60);
  return bar;
}

// A close button that leaves the gallery open when clicked.
template <class T> TkpVisualObject *Closer() {
  auto *button = new T(nullptr);
  button->SetCloseForm(false);
  return button;
}

// A grip placed in the middle of its cell rather than docked in its corner.
template <class T> TkpVisualObject *Grip() {
  auto *grip = new T(nullptr);
  grip->SetAlign(vaNone);
  return grip;
}

// Three tabs sharing the width, the first current, each page holding a caption.
template <class Control, class Tab, class Caption> TkpVisualObject *Tabbed() {
  auto *control = new Control(nullptr);
  // Each pass of the loop adds two children to the control, first the page and then the tab that
  // switches to it. SetLayout ties the two together, so the page has to exist before its tab is
  // set up.
  control->SetFullSize(true);
  for (const char16_t *text : {u"One", u"Two", u"Three"}) {
    auto *page = new TkpLayout(nullptr);
    auto *caption = new Caption(nullptr);
    caption->SetText(WideString(u"Page ") + text);
    caption->SetAlign(vaClient);
    page->AddObject(caption);
    control->AddObject(page);
    auto *tab = new Tab(nullptr);
    tab->SetText(text);
    tab->SetLayout(page);
    control->AddObject(tab);
  }
  // Chosen after the loop, when the tabs and their pages exist; index 0 is "One".
  control->SetItemIndex(0);
  return control;
}

// A viewport of 0 means that the class keeps its own default: the track bars pass 0, while the
// scroll bars pass 30 to set the viewport beside their value.
template <class T> TkpVisualObject *Track(float value, float viewport) {
  auto *track = new T(nullptr);
  track->SetValue(value);
  if (viewport > 0)
    track->SetViewportSize(viewport);
  return track;
}

// The password flag lets the same helper make the "Password" row, which is an ordinary text box
// given the text "secret".
template <class T> TkpVisualObject *Edit(const char16_t *text, bool password) {
  auto *box = new T(nullptr);
  box->SetText(text);
  box->SetPassword(password);
  return box;
}

// Also serves the combo track bar, which takes a number through SetValue just as the number and
// spin boxes do.
template <class T> TkpVisualObject *Number(float value) {
  auto *box = new T(nullptr);
  box->SetValue(value);
  return box;
}

// The strings are filled in before the index is set, because index 1, the second choice, has to
// exist when it is chosen. The same order is kept in the other helpers that fill Items.
template <class T> TkpVisualObject *Strings() {
  auto *box = new T(nullptr);
  box->Items()->SetTextStr(u"First choice\nSecond choice\nThird choice");
  box->SetItemIndex(1);
  return box;
}

// The value display is switched on so that the number 45 can be compared with the angle drawn.
template <class T> TkpVisualObject *Knob() {
  auto *knob = new T(nullptr);
  knob->SetValue(45);
  knob->SetShowValue(true);
  return knob;
}

// Eight captioned rows, more than the box shows, scrolled a little.
template <class Box, class Caption> TkpVisualObject *Scrolled() {
  auto *box = new Box(nullptr);
  // Without animation the scroll below is not spread over later frames, so the picture does not
  // depend on when it is taken.
  box->SetAnimated(false);
  for (int i = 0; i < 8; ++i) {
    auto *row = new Caption(nullptr);
    row->SetText(Utf8ToWide("Row " + std::to_string(i + 1)));
    // Rows are 16 high and lie without gaps: row 1 is at 0, row 2 at 16 and row 8 at 112, which
    // makes 128 of content in all.
    row->SetBounds(4, static_cast<float>(i * 16), 110, 16);
    box->AddObject(row);
  }
  box->ScrollTo(0, -20);
  return box;
}

// Three lines, the middle word selected and shown without the focus.
template <class T> TkpVisualObject *Memo() {
  auto *memo = new T(nullptr);
  memo->SetText(u"A memo holds\r\nseveral lines\r\nof text");
  // The gallery does not give the focus to a memo, so a selection hidden without focus would be
  // missing from the picture.
  memo->SetHideSelection(false);
  // Line and position count from 0, so this is the second line, "several lines", just before the
  // "l" of "lines". SelectWord works from the caret, so the caret has to be placed first; it then
  // selects "lines".
  memo->SetCaretPosition({1, 8});
  memo->SelectWord();
  return memo;
}

// Six coloured cells of 20 x 20, three to a row.
TkpVisualObject *Grid() {
  auto *grid = new TkpGridLayout(nullptr);
  // The pitch is 22 and each cell has a padding of 1 on every side, which leaves 20 x 20 of colour
  // and a gap of 2 between neighbours.
  grid->SetItemWidth(22);
  grid->SetItemHeight(22);
  for (int i = 0; i < 6; ++i) {
    auto *cell = new TkpRectangle(nullptr);
    // Each step adds 20 hex to red and 10 hex to green. The last cell, i = 5, becomes ED EF FF, so
    // no channel carries into the next; more cells or larger steps would need that checked again.
    cell->Fill()->SetSolidColor(0xFF000000u | (0x4D9FFFu + static_cast<uint32_t>(i) * 0x201000u));
    cell->Stroke()->SetStyle(plBrushNone);
    cell->Padding()->SetRect({1, 1, 1, 1});
    grid->AddObject(cell);
  }
  return grid;
}

// A popup box showing the second of three strings.
template <class T> TkpVisualObject *Chooser() {
  auto *box = new T(nullptr);
  box->Items()->SetTextStr(u"First\nSecond\nThird");
  box->SetItemIndex(1);
  return box;
}

// Five items, the first two selected under one highlight, every second row shaded; horizontal
// boxes give their items a width.
// An expander with its header check box, holding one label.
TkpVisualObject *Expander() {
  // The caption and the check box belong to the header and are switched on through the expander
  // itself. The label is an ordinary child and stands for the content that is folded away.
  auto *expander = new TkpExpander(nullptr);
  expander->SetText(u"Expander");
  expander->SetShowCheck(true);
  auto *label = new TkpLabel(nullptr);
  label->SetText(u"Inside");
  label->SetBounds(8, 2, 100, 18);
  expander->AddObject(label);
  return expander;
}

// A tree with an open branch and its first child selected.
template <class Tree, class Item> TkpVisualObject *TreeOf() {
  auto *tree = new Tree(nullptr);
  tree->SetAnimated(false);
  // The tree does not get the focus in the gallery, so its selection has to stay visible without
  // it. The list boxes below are set the same way for the same reason.
  tree->SetHideSelectionUnfocused(false);
  auto *top = new Item(nullptr);
  top->SetText(u"Folder");
  // Items nest by where they are added: the folder goes to the tree, the two children go to the
  // folder.
  tree->AddObject(top);
  for (const char16_t *text : {u"First", u"Second"}) {
    auto *child = new Item(nullptr);
    child->SetText(text);
    top->AddObject(child);
  }
  // The branch is opened before its child is selected, so the selected row is one that can be
  // seen. Items(0) is the child "First", added first in the loop above.
  top->SetIsExpanded(true);
  tree->SetSelected(top->Items(0));
  return tree;
}

// A grid of two columns in rows low enough for the cell to show two of them.
template <class Grid> TkpVisualObject *GridOf() {
  auto *grid = new Grid(nullptr);
  grid->SetAnimated(false);
  grid->SetRowHeight(16);
  grid->SetAlternatingRowBackground(true);
  for (const char16_t *header : {u"Name", u"Size"}) {
    TkpColumn *column = nullptr;
    // The string grid gets columns of its own class. The pointer is of the base class, so header,
    // width and adding are written once for both.
    if constexpr (std::is_same_v<Grid, TkpStringGrid>)
      column = new TkpStringColumn(nullptr);
    else
      column = new TkpColumn(nullptr);
    column->SetHeader(header);
    column->SetWidth(62);
    grid->AddObject(column);
  }
  if constexpr (std::is_same_v<Grid, TkpStringGrid>) {
    // The first index is the column and the second the row: "alpha" stands under Name and "12"
    // under Size, both in row 0. The columns were added before, so the cells have a place to go.
    grid->SetCells(0, 0, u"alpha");
    grid->SetCells(1, 0, u"12");
  } else {
    // Computes a value from its place alone: column 0 of row 3 gives "row 3", and column 1 gives
    // "42" in any row.
    grid->OnGetValue = TOnGetValue::FromFunction([](TObject *, int col, int row, Variant &v) {
      v = Variant(col == 0 ? u"row " + Utf8ToWide(std::to_string(row)) : u"42");
    });
  }
  return grid;
}

// Works for vertical and horizontal boxes alike; the item class is a parameter because the HUD
// boxes take HUD items.
template <class Box, class Item> TkpVisualObject *Listed() {
  auto *box = new Box(nullptr);
  box->SetAnimated(false);
  box->SetMultiSelect(true);
  box->SetHideSelectionUnfocused(false);
  box->SetAlternatingRowBackground(true);
  // The direction is asked of the box itself, so a caller need not say which kind it passes. Five
  // items of 64 make 320 in a row.
  if (box->ListStyle() == plListHorizontal)
    box->SetItemWidth(64);
  for (int i = 0; i < 5; ++i) {
    auto *item = new Item(nullptr);
    item->SetText(Utf8ToWide("Item " + std::to_string(i + 1)));
    box->AddObject(item);
  }
  // Two steps give two selected items: the index selects the first, and the flag adds the second
  // beside it. This relies on multiple selection having been switched on above.
  box->SetItemIndex(0);
  box->ItemByIndex(1)->SetIsSelected(true);
  return box;
}

// Four strings, the second one current.
template <class Box> TkpVisualObject *StringList() {
  auto *box = new Box(nullptr);
  box->SetAnimated(false);
  box->SetHideSelectionUnfocused(false);
  // The box makes its rows from these strings, so no item objects are created here as Listed does.
  box->Items()->SetTextStr(u"First\nSecond\nThird\nFourth");
  box->SetItemIndex(1);
  return box;
}

// Three pictures handed in directly (no file loads), the first current, their names shown.
template <class Box> TkpVisualObject *Pictures() {
  auto *box = new Box(nullptr);
  box->SetAnimated(false);
  box->SetHideSelectionUnfocused(false);
  // Given the inner size of a cell before the pictures are added. The page builder sets the same
  // size again later, so both places have to follow a change of the cell size.
  box->SetBounds(0, 0, kGalleryCellW - 10, kGalleryCellH - 8);
  box->SetShowFileName(true);
  if (box->ListStyle() == plListHorizontal)
    box->SetItemWidth(64);
  else
    box->SetItemHeight(56);
  // Red marks the picture, with 60, 130 and 200 for i = 0 to 2. Green grows with x up to 47 * 5 =
  // 235 and blue falls with y to 200 - 31 * 4 = 76, so the channels stay within their bytes. A
  // fourth picture would still fit with 270 - 0 only if the red step were smaller.
  for (int i = 0; i < 3; ++i) {
    TLocal<TkpBitmap> picture(48, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x)
        picture.Bits()[y * 48 + x] = 0xFF000000u | ((60 + i * 70) << 16) | ((x * 5) << 8) |
                                     static_cast<uint32_t>(200 - y * 4);
    box->AddBitmap(Utf8ToWide("pic" + std::to_string(i + 1) + ".png"), &picture);
  }
  return box;
}

// An open menu as the drawn menus show it in the toolkit's look: a frame round two items, the
// second under the pointer.
TkpVisualObject *OpenMenu() {
  // ReadToolkitMenuLook overwrites these defaults where it succeeds. Its result is not needed,
  // since the drawing below works with either set of values.
  TMenuLook look; // the plain look when the template cannot be read
  ReadToolkitMenuLook(look);
  constexpr float kWidth = kGalleryCellW - 10;
  const float pad = static_cast<float>(look.Padding);
  const float row = static_cast<float>(look.ItemHeight);
  auto *menu = new TkpRectangle(nullptr);
  menu->Fill()->SetSolidColor(look.Background);
  menu->Stroke()->SetSolidColor(look.Frame);
  const char16_t *captions[] = {u"First", u"Second"};
  for (int i = 0; i < 2; ++i) {
    // Items are stacked below the upper padding. With a padding of 4 and a row of 20 they start at
    // 4 and 24.
    const float top = pad + static_cast<float>(i) * row;
    const bool highlighted = i == 1;
    // The bar is added before the caption of the same item, so that the caption is painted over it
    // and not hidden by it.
    if (highlighted) {
      auto *bar = new TkpRectangle(nullptr);
      bar->SetBounds(pad, top, kWidth - 2 * pad, row);
      bar->Fill()->SetSolidColor(look.Highlight);
      bar->Stroke()->SetStyle(plBrushNone);
      bar->SetHitTest(false);
      menu->AddObject(bar);
    }
    auto *text = new TkpText(nullptr);
    // The text is inset by 8 on both sides within the padding, hence the 16 taken off the width;
    // the bar above uses the full width between the paddings.
    text->SetBounds(pad + 8, top, kWidth - 2 * pad - 16, row);
    text->SetText(captions[i]);
    text->Font()->SetFamily(look.FontFamily);
    text->Font()->SetSize(static_cast<float>(look.FontSize));
    text->Fill()->SetSolidColor(highlighted ? look.HighlightText : look.Text);
    text->SetHorzTextAlign(plTextAlignNear);
    text->SetWordWrap(false);
    text->SetHitTest(false);
    menu->AddObject(text);
  }
  return menu;
}

// Colour controls, extras and the splitter.
TkpVisualObject *Swatch() {
  auto *box = new TkpColorBox(nullptr);
  // Alpha 80 hex is about half, so the swatch also shows how the box presents a translucent
  // colour.
  box->SetColor(0x804D9FFFu);
  return box;
}
TkpVisualObject *Quad() {
  auto *quad = new TkpColorQuad(nullptr);
  // Hue, saturation and lightness are each given as a fraction of 1, chosen away from the ends so
  // that the marker does not sit on an edge.
  quad->SetHue(0.6f);
  quad->SetSat(0.7f);
  quad->SetLum(0.4f);
  return quad;
}
TkpVisualObject *GradientEditor() {
  auto *edit = new TkpGradientEdit(nullptr);
  // The start is opaque and the stop has alpha 0, so the editor has to show a change of colour and
  // of transparency in one gradient.
  edit->Gradient()->SetStartColor(0xFF4D9FFFu);
  edit->Gradient()->SetStopColor(0x00FFA040u);
  return edit;
}
TkpVisualObject *ColorCombo() {
  auto *combo = new TkpComboColorBox(nullptr);
  // The text form puts alpha first: C0 is 192 of 255, about three quarters opaque, followed by the
  // red, green and blue bytes.
  combo->SetColor("#C043A047");
  return combo;
}
TkpVisualObject *Dock() {
  auto *dock = new TkpDockBar(nullptr);
  // The limits between which the bar sizes its items; the items themselves get no size here.
  dock->SetMinSize(16);
  dock->SetMaxSize(32);
  for (int i = 0; i < 4; ++i) {
    auto *item = new TkpEllipse(nullptr);
    item->Fill()->SetSolidColor(0xFF4D9FFFu - static_cast<uint32_t>(i) * 0x202000u);
    item->Position()->SetX(static_cast<float>(i));
    dock->AddObject(item);
  }
  return dock;
}
TkpVisualObject *Viewer() {
  auto *viewer = new TkpImageViewer(nullptr);
  TLocal<TkpBitmap> picture(200, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x)
      picture.Bits()[y * 200 + x] = 0xFF000000u | ((x & 0xFF) << 16) | ((y * 2) << 8) | 0x80u;
  viewer->SetBitmap(&picture);
  // At half scale the picture measures 100 x 60.
  viewer->SetBitmapScale(0.5f);
  return viewer;
}
TkpVisualObject *Split() {
  auto *holder = new TkpLayout(nullptr);
  // The splitter needs a neighbour to resize. The left panel is docked and added first, and the
  // splitter then follows it inside the holder.
  auto *left = new TkpRectangle(nullptr);
  left->SetAlign(vaLeft);
  left->SetWidth(50);
  left->Fill()->SetSolidColor(0xFF30343Cu);
  holder->AddObject(left);
  holder->AddObject(new TkpSplitter(nullptr));
  return holder;
}

// 15 March 2010, whatever the day the gallery is drawn on.
double GalleryDay() {
  // The parts are a valid constant date, so the result of the conversion is not checked. A fixed
  // day keeps the pictures the same from one run to the next.
  double day = 0;
  TryEncodeDate(2010, 3, 15, day);
  return day;
}

// A calendar at about a third of its size, so that it fits a cell.
TkpVisualObject *SmallCalendar() {
  // The page builder resizes whatever a factory returns to fit the cell. The frame takes that
  // resizing, so the calendar inside keeps its own size and only the scale of 0.34 shrinks it.
  auto *frame = new TkpLayout(nullptr);
  auto *calendar = new TkpCalendar(nullptr);
  calendar->TakeDate(GalleryDay());
  calendar->SetWeekNumbers(true);
  calendar->Scale()->SetPoint({0.34f, 0.34f});
  frame->AddObject(calendar);
  return frame;
}

template <class Box> TkpVisualObject *DateBox() {
  auto *box = new Box(nullptr);
  // The date is given to the calendar that drops down as well as to the box, so both agree on the
  // day.
  box->Calendar()->TakeDate(GalleryDay());
  box->SetDate(GalleryDay());
  return box;
}

// A compound editor with its caption and a value.
template <class T> TkpVisualObject *Compound(const char16_t *caption) {
  auto *compound = new T(nullptr);
  compound->TextLabel()->SetText(caption);
  // Picks the sample value by the inner control that the class offers, tested at compile time,
  // because SetValue takes a number, an index, a colour or a text depending on the class. The
  // first match wins, so a class with two of these accessors is treated as the earlier one. A
  // class with none of them keeps only its caption.
  if constexpr (requires { compound->TrackBar(); }) {
    compound->SetSuffix(u" px");
    compound->SetValue(42.5f);
  } else if constexpr (requires { compound->AngleButton(); }) {
    compound->SetValue(-30);
  } else if constexpr (requires { compound->PopupBox(); }) {
    // The strings come before the value, since the value 1 is the index of "Second".
    compound->PopupBox()->Items()->SetTextStr(u"First\nSecond");
    compound->SetValue(1);
  } else if constexpr (requires { compound->ColorButton(); }) {
    compound->SetValue("#FF4D9FFF");
  } else if constexpr (requires { compound->NumberBox(); }) {
    compound->SetValue(7);
  } else if constexpr (requires { compound->TextBox(); }) {
    compound->SetValue(u"Text");
  } else if constexpr (requires { compound->Memo(); }) {
    compound->SetValue(u"Two\r\nlines");
  }
  return compound;
}

// The rows of the gallery in the order they are drawn. The table is built on the first call and
// the same one is returned after that, so an index stays valid for the whole run. Adding an entry
// is enough to add a row, as the page height follows from the size; a class that must not fill its
// cell also needs a branch in the page builder.
const std::vector<Row> &Rows() {
  static const std::vector<Row> rows = {
      {"TkpLabel", [] { return Captioned<TkpLabel>(u"Label"); }},
      {"TkpValueLabel", [] { return Captioned<TkpValueLabel>(u"42.5"); }},
      {"TkpGroupBox", [] { return Captioned<TkpGroupBox>(u"Group"); }},
      {"TkpPanel", [] { return new TkpPanel(nullptr); }},
      {"TkpCalloutPanel", [] { return new TkpCalloutPanel(nullptr); }},
      {"TkpToolBar", [] { return new TkpToolBar(nullptr); }},
      {"TkpStatusBar", [] { return new TkpStatusBar(nullptr); }},
      {"TkpSelectionItem", [] { return new TkpSelectionItem(nullptr); }},
      {"TkpImageControl", [] { return Picture(); }},
      {"TkpHudLabel", [] { return Captioned<TkpHudLabel>(u"HUD label"); }},
      {"TkpHudGroupBox", [] { return Captioned<TkpHudGroupBox>(u"HUD group"); }},
      {"TkpHudPanel", [] { return new TkpHudPanel(nullptr); }},
      {"TkpHudStatusBar", [] { return new TkpHudStatusBar(nullptr); }},
      {"TkpEllipse", [] { return Shape<TkpEllipse>(0xFF4D9FFFu); }},
      {"TkpPie", [] { return Shape<TkpPie>(0xFFFFA040u); }},
      {"TkpBlurRectangle", [] { return Shape<TkpBlurRectangle>(0xFF43A047u); }},
      {"TkpCalloutRectangle", [] { return Shape<TkpCalloutRectangle>(0xFF37474Fu); }},
      {"TkpButton", [] { return Captioned<TkpButton>(u"Button"); }},
      {"TkpRoundButton", [] { return Captioned<TkpRoundButton>(u"Round"); }},
      {"TkpCircleButton", [] { return Captioned<TkpCircleButton>(u"C"); }},
      {"TkpSpeedButton", [] { return Captioned<TkpSpeedButton>(u">"); }},
      {"TkpHudButton", [] { return Captioned<TkpHudButton>(u"HUD button"); }},
      {"TkpHudRoundButton", [] { return Captioned<TkpHudRoundButton>(u"HUD round"); }},
      {"TkpHudCircleButton", [] { return Captioned<TkpHudCircleButton>(u"H"); }},
      {"TkpPopupButton", [] { return Captioned<TkpPopupButton>(u"Popup"); }},
      {"TkpBitmapButton", [] { return BitmapButton<TkpBitmapButton>(u"Bitmap"); }},
      {"TkpToolButton", [] { return BitmapButton<TkpToolButton>(u"Tool"); }},
      {"TkpPathButton", [] { return PathButton<TkpPathButton>(u"Path"); }},
      {"TkpToolPathButton", [] { return PathButton<TkpToolPathButton>(u"Tool path"); }},
      {"TkpCheckBox", [] { return Captioned<TkpCheckBox>(u"Check box"); }},
      {"TkpPathCheckBox", [] { return new TkpPathCheckBox(nullptr); }},
      {"TkpRadioButton", [] { return Captioned<TkpRadioButton>(u"Radio button"); }},
      {"TkpHudCheckBox", [] { return Captioned<TkpHudCheckBox>(u"HUD check"); }},
      {"TkpHudRadioButton", [] { return Captioned<TkpHudRadioButton>(u"HUD radio"); }},
      {"TkpCheckCell", [] { return new TkpCheckCell(nullptr); }},
      {"TkpCornerButton", [] { return Captioned<TkpCornerButton>(u"Corner"); }},
      {"TkpHudCornerButton", [] { return Captioned<TkpHudCornerButton>(u"HUD corner"); }},
      {"TkpProgressBar", [] { return Progress<TkpProgressBar>(); }},
      {"TkpProgressCell", [] { return Progress<TkpProgressCell>(); }},
      {"TkpAniIndicator",
       [] {
         auto *indicator = new TkpAniIndicator(nullptr);
         indicator->SetEnabled(true);
         return indicator;
       }},
      {"TkpHudWindow", [] { return Captioned<TkpHudWindow>(u"HUD window"); }},
      {"TkpCloseButton", [] { return Closer<TkpCloseButton>(); }},
      {"TkpHudCloseButton", [] { return Closer<TkpHudCloseButton>(); }},
      {"TkpSizeGrip", [] { return Grip<TkpSizeGrip>(); }},
      {"TkpHudSizeGrip", [] { return Grip<TkpHudSizeGrip>(); }},
      {"TkpTabControl", [] { return Tabbed<TkpTabControl, TkpTabItem, TkpLabel>(); }},
      {"TkpHudTabControl", [] { return Tabbed<TkpHudTabControl, TkpHudTabItem, TkpHudLabel>(); }},
      {"TkpTrack", [] { return Track<TkpTrack>(40, 25); }},
      {"TkpTrackBar", [] { return Track<TkpTrackBar>(60, 0); }},
      {"TkpHudTrackBar", [] { return Track<TkpHudTrackBar>(60, 0); }},
      {"TkpScrollBar", [] { return Track<TkpScrollBar>(30, 30); }},
      {"TkpHudScrollBar", [] { return Track<TkpHudScrollBar>(30, 30); }},
      {"TkpSmallScrollBar", [] { return Track<TkpSmallScrollBar>(30, 30); }},
      {"TkpAngleButton", [] { return Knob<TkpAngleButton>(); }},
      {"TkpHudAngleButton", [] { return Knob<TkpHudAngleButton>(); }},
      {"TkpScrollBox", [] { return Scrolled<TkpScrollBox, TkpLabel>(); }},
      {"TkpFramedScrollBox", [] { return Scrolled<TkpFramedScrollBox, TkpLabel>(); }},
      {"TkpGridLayout", [] { return Grid(); }},
      {"TkpPopupBox", [] { return Chooser<TkpPopupBox>(); }},
      {"TkpHudPopupBox", [] { return Chooser<TkpHudPopupBox>(); }},
      {"TkpPopupCell", [] { return Chooser<TkpPopupCell>(); }},
      {"Open menu", [] { return OpenMenu(); }},
      {"TkpColorButton",
       [] {
         auto *button = new TkpColorButton(nullptr);
         button->SetColor("#FF4D9FFF");
         return button;
       }},
      {"TkpTextBox", [] { return Edit<TkpTextBox>(u"Text box", false); }},
      {"TkpRoundTextBox", [] { return Edit<TkpRoundTextBox>(u"Round text box", false); }},
      {"TkpHudTextBox", [] { return Edit<TkpHudTextBox>(u"HUD text box", false); }},
      {"TkpHudRoundTextBox", [] { return Edit<TkpHudRoundTextBox>(u"HUD round", false); }},
      {"TkpTextBoxClearBtn", [] { return Edit<TkpTextBoxClearBtn>(u"Search", false); }},
      {"Password", [] { return Edit<TkpTextBox>(u"secret", true); }},
      {"TkpMemo", [] { return Memo<TkpMemo>(); }},
      {"TkpHudMemo", [] { return Memo<TkpHudMemo>(); }},
      {"TkpNumberBox", [] { return Number<TkpNumberBox>(7); }},
      {"TkpHudNumberBox", [] { return Number<TkpHudNumberBox>(7); }},
      {"TkpSpinBox", [] { return Number<TkpSpinBox>(3); }},
      {"TkpHudSpinBox", [] { return Number<TkpHudSpinBox>(3); }},
      {"TkpListBox", [] { return Listed<TkpListBox, TkpListBoxItem>(); }},
      {"TkpHudListBox", [] { return Listed<TkpHudListBox, TkpHudListBoxItem>(); }},
      {"TkpHorzListBox", [] { return Listed<TkpHorzListBox, TkpListBoxItem>(); }},
      {"TkpHudHorzListBox", [] { return Listed<TkpHudHorzListBox, TkpHudListBoxItem>(); }},
      {"TkpStringListBox", [] { return StringList<TkpStringListBox>(); }},
      {"TkpHudStringListBox", [] { return StringList<TkpHudStringListBox>(); }},
      {"TkpStringComboBox", [] { return Strings<TkpStringComboBox>(); }},
      {"TkpHudStringComboBox", [] { return Strings<TkpHudStringComboBox>(); }},
      {"TkpComboTextBox", [] { return Strings<TkpComboTextBox>(); }},
      {"TkpHudComboTextBox", [] { return Strings<TkpHudComboTextBox>(); }},
      {"TkpComboTrackBar", [] { return Number<TkpComboTrackBar>(40); }},
      {"TkpExpander", [] { return Expander(); }},
      {"TkpTreeView", [] { return TreeOf<TkpTreeView, TkpTreeViewItem>(); }},
      {"TkpHudTreeView", [] { return TreeOf<TkpHudTreeView, TkpHudTreeViewItem>(); }},
      {"TkpGrid", [] { return GridOf<TkpGrid>(); }},
      {"TkpStringGrid", [] { return GridOf<TkpStringGrid>(); }},
      {"TkpImageListBox", [] { return Pictures<TkpImageListBox>(); }},
      {"TkpHudHorzImageListBox", [] { return Pictures<TkpHudHorzImageListBox>(); }},
      {"TkpHueTrackBar", [] { return new TkpHueTrackBar(nullptr); }},
      {"TkpAlphaTrackBar", [] { return new TkpAlphaTrackBar(nullptr); }},
      {"TkpBWTrackBar", [] { return new TkpBWTrackBar(nullptr); }},
      {"TkpHudHueTrackBar", [] { return new TkpHudHueTrackBar(nullptr); }},
      {"TkpColorBox", [] { return Swatch(); }},
      {"TkpColorQuad", [] { return Quad(); }},
      {"TkpColorPicker", [] { return new TkpColorPicker(nullptr); }},
      {"TkpGradientEdit", [] { return GradientEditor(); }},
      {"TkpColorPanel", [] { return new TkpColorPanel(nullptr); }},
      {"TkpComboColorBox", [] { return ColorCombo(); }},
      {"TkpIPhoneButton", [] { return BitmapButton<TkpIPhoneButton>(u"Phone"); }},
      {"TkpDropTarget", [] { return Captioned<TkpDropTarget>(u"Drop here"); }},
      {"TkpPlotGrid", [] { return new TkpPlotGrid(nullptr); }},
      {"TkpDockBar", [] { return Dock(); }},
      {"TkpImageViewer", [] { return Viewer(); }},
      {"TkpSplitter", [] { return Split(); }},
      {"TkpCalendar", [] { return SmallCalendar(); }},
      {"TkpCalendarBox", [] { return DateBox<TkpCalendarBox>(); }},
      {"TkpCalendarTextBox", [] { return DateBox<TkpCalendarTextBox>(); }},
      {"TkpCompoundTrackBar", [] { return Compound<TkpCompoundTrackBar>(u"Size"); }},
      {"TkpCompoundAngleBar", [] { return Compound<TkpCompoundAngleBar>(u"Angle"); }},
      {"TkpCompoundTextBox", [] { return Compound<TkpCompoundTextBox>(u"Name"); }},
      {"TkpCompoundMemo", [] { return Compound<TkpCompoundMemo>(u"Notes"); }},
      {"TkpCompoundNumberBox", [] { return Compound<TkpCompoundNumberBox>(u"Count"); }},
      {"TkpCompoundPopupBox", [] { return Compound<TkpCompoundPopupBox>(u"Mode"); }},
      {"TkpCompoundColorButton", [] { return Compound<TkpCompoundColorButton>(u"Colour"); }},
      {"TkpCompoundImage", [] { return Compound<TkpCompoundImage>(u"Picture"); }},
  };
  return rows;
}

// Draws a label of the page itself. It is a plain text with its own font and colour, so it does
// not depend on the control styles being shown, and it ignores the mouse so that it cannot take
// events from the page. Long names are kept on one line.
TkpText *Caption(TkpObject *parent, float x, float y, float w, const WideString &text) {
  auto *t = new TkpText(nullptr);
  t->SetBounds(x, y, w, 18);
  t->SetText(text);
  t->Font()->SetFamily("DejaVu Sans");
  t->Font()->SetSize(11);
  t->Fill()->SetSolidColor(0xFFB0B6C0u);
  t->SetHorzTextAlign(plTextAlignNear);
  t->SetWordWrap(false);
  t->SetHitTest(false);
  parent->AddObject(t);
  return t;
}

} // namespace

// Callers pass this to GalleryHeight to size their scene or form, and the page builder does the
// same, so the two heights agree.
int GalleryRows() { return static_cast<int>(Rows().size()); }

// Expects a root that covers the whole page and already belongs to a scene, as both callers
// arrange; one of the states below asks for the focus. The controls are added below the root and
// nothing is returned.
void BuildControlsGallery(TkpObject *root) {
  const int rows = GalleryRows();
  auto *page = new TkpRectangle(nullptr);
  page->SetBounds(0, 0, kGalleryWidth, GalleryHeight(rows));
  // The windowed program decides that the page has been painted by comparing the pixel at (4, 4)
  // with this colour, so that corner has to stay free of other drawing. The captions start at 8
  // from the top and the row names at 10 from the left.
  page->Fill()->SetSolidColor(kGalleryPage);
  page->Stroke()->SetStyle(plBrushNone);
  root->AddObject(page);
  // In the order of the cases in the switch below: column 4 is headed "checked" and case 4 checks
  // the control. A new state needs a heading, a case and a larger column count together.
  const char16_t *states[kGalleryColumns] = {u"normal",  u"hover",   u"pressed",
                                             u"focused", u"checked", u"disabled"};
  for (int c = 0; c < kGalleryColumns; ++c)
    Caption(page, static_cast<float>(kGalleryLeft + c * kGalleryCellW), 8, kGalleryCellW,
            states[c]);
  for (int r = 0; r < rows; ++r) {
    const float top = static_cast<float>(kGalleryTop + r * kGalleryCellH);
    // Starts at 10 and is kGalleryLeft - 14 wide, so it ends 4 short of the first column.
    Caption(page, 10, top + 20, kGalleryLeft - 14, Utf8ToWide(Rows()[r].name));
    for (int c = 0; c < kGalleryColumns; ++c) {
      // Each control sits in a cell of its own, so docked bars stay in it.
      auto *cell = new TkpLayout(nullptr);
      // The cell is 10 narrower and 8 lower than the grid pitch, which leaves the gaps between
      // neighbours. The sizes computed below repeat these two numbers and have to change with
      // them.
      cell->SetBounds(static_cast<float>(kGalleryLeft + c * kGalleryCellW), top, kGalleryCellW - 10,
                      kGalleryCellH - 8);
      page->AddObject(cell);
      // Each column gets a control of its own, since the states would otherwise overwrite one
      // another. The name given to a radio button joins row and column, for example "31.4".
      TkpVisualObject *control = Rows()[r].make();
      if (auto *radio = dynamic_cast<TkpRadioButton *>(control)) // each cell a group of its own
        radio->SetGroupName(std::to_string(r) + "." + std::to_string(c));
      // The first matching class decides the size, so a special class has to be tested before a
      // more general one it derives from. Centring halves the height left over: with 48 inside the
      // cell, a check box of 22 starts at 13.
      if (dynamic_cast<TkpCustomCheck *>(control)) // a check's box keeps its style's height
        control->SetBounds(0, (kGalleryCellH - 8 - kCheckHeight) / 2.0f, kGalleryCellW - 10,
                           kCheckHeight);
      else if (dynamic_cast<TkpCloseButton *>(control) || dynamic_cast<TkpSizeGrip *>(control) ||
               dynamic_cast<TkpAngleButton *>(control))
        control->SetBounds((kGalleryCellW - 10 - control->Width()) / 2.0f,
                           (kGalleryCellH - 8 - control->Height()) / 2.0f, control->Width(),
                           control->Height()); // small controls keep their own size
      else if (dynamic_cast<TkpCustomTrack *>(control) || dynamic_cast<TkpScrollBar *>(control))
        control->SetBounds(0, (kGalleryCellH - 8 - control->Height()) / 2.0f, kGalleryCellW - 10,
                           control->Height()); // tracks keep their thickness
      else if (dynamic_cast<TkpCustomTextBox *>(control) || dynamic_cast<TkpComboBox *>(control) ||
               dynamic_cast<TkpCalendarBox *>(control)) // one line of text
        control->SetBounds(0, (kGalleryCellH - 8 - kEditHeight) / 2.0f, kGalleryCellW - 10,
                           kEditHeight);
      else if (dynamic_cast<TkpProgressBar *>(control)) // a bar as thin as its style is drawn
        control->SetBounds(0, (kGalleryCellH - 8 - kBarHeight) / 2.0f, kGalleryCellW - 10,
                           kBarHeight);
      else
        control->SetBounds(0, 0, kGalleryCellW - 10, kGalleryCellH - 8);
      // Attached before the state is set, so that the calls below act on a control that is already
      // part of the scene.
      cell->AddObject(control);
      // Column 0, the normal look, has no case of its own and leaves the control as the factory
      // made it.
      switch (c) {
      case 1:
        // The handler is called directly instead of moving a pointer, so the whole column can look
        // hovered at once.
        control->MouseEnter();
        break;
      case 2:
        if (auto *button = dynamic_cast<TkpCustomButton *>(control)) {
          // Set before the press, so that the button is already of the kind that holds one when
          // IsPressed arrives.
          button->SetStaysPressed(true); // a held press, kept for the picture
          button->SetIsPressed(true);
        } else {
          // Other classes only get the animation their style ties to this trigger name. The
          // headless program runs its loop for 600 ms between two paints, which gives such
          // animations time to reach their end.
          control->StartTriggerAnimation(control, "IsPressed");
        }
        break;
      case 3: // one object holds the focus: the picture well, whose style shows it
        // In other rows this column changes nothing, so those cells look like the normal ones.
        if (dynamic_cast<TkpImageControl *>(control))
          control->SetFocus();
        break;
      case 4:
        // Check controls are really checked; for the rest only the style's animation for that
        // trigger is started, as in the pressed column.
        if (auto *check = dynamic_cast<TkpCustomCheck *>(control))
          check->SetIsChecked(true);
        else
          control->StartTriggerAnimation(control, "IsChecked");
        break;
      case 5:
        control->SetEnabled(false);
        // Dimmed in addition to being disabled, so the cell stands out even where a style draws no
        // disabled look.
        control->SetOpacity(0.45f);
        break;
      default:
        break;
      }
    }
  }
}

// The windowed counterpart of the headless setup: sizes the form to the page, lets a scene fill it
// and builds the same gallery inside. The scene is returned because the caller watches its draw
// count to learn when the page has been painted.
TKestleMain *BuildControlsGalleryForm(TForm *form) {
  const int height = GalleryHeight(GalleryRows());
  // Only the size changes; the form keeps its left and top position.
  form->SetBounds(form->Left(), form->Top(), kGalleryWidth, height);
  // The form is both the owner and the parent of the scene, and the alignment makes the scene
  // follow the form's client area.
  auto *scene = new TKestleMain(form);
  scene->SetAlign(alClient);
  scene->SetParent(form);
  auto *root = new TkpVisualObject(nullptr);
  root->SetBounds(0, 0, kGalleryWidth, static_cast<float>(height));
  // Added to the scene before the gallery is built, the order that BuildControlsGallery expects.
  // The root keeps the page's full size and is not aligned to the scene.
  scene->AddObject(root);
  BuildControlsGallery(root);
  return scene;
}
