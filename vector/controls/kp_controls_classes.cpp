/*
 * Hands the control layer's streamable classes to the class registry, most of them under a palette
 * category, and queues that work together with the set-up and removal of the menu look and the
 * colour dialog and the end of the image thread. It runs in two steps: RegisterControlsToolkit
 * only hands over function pointers, and the classes are registered when the toolkit runs its
 * Palette stage. A static flag keeps the first step from being done twice. The class list itself
 * holds no state and does not depend on that flag, so it can also be run alone.
 */
#include "vector/controls/kp_controls_classes.h"

#include "rtl/class_info.h"
#include "vector/controls/kp_blur_rectangle.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_calendar.h"
#include "vector/controls/kp_callout.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_color_controls.h"
#include "vector/controls/kp_color_dialog.h"
#include "vector/controls/kp_combo_box.h"
#include "vector/controls/kp_compound_editors.h"
#include "vector/controls/kp_ellipses.h"
#include "vector/controls/kp_expander.h"
#include "vector/controls/kp_extras.h"
#include "vector/controls/kp_grid.h"
#include "vector/controls/kp_image_control.h"
#include "vector/controls/kp_image_list.h"
#include "vector/controls/kp_image_list_box.h"
#include "vector/controls/kp_layouts.h"
#include "vector/controls/kp_list_box.h"
#include "vector/controls/kp_memo.h"
#include "vector/controls/kp_menu_look.h"
#include "vector/controls/kp_number_box.h"
#include "vector/controls/kp_picture_buttons.h"
#include "vector/controls/kp_popup.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/controls/kp_popup_item.h"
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
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_toolkit.h"

// Each class stands in one call only, and the string of that call is its category. One category is
// spread over many calls, so a call adds to what earlier ones put there. The braces build a list
// that lasts just for the call; the class infos it points to are what counts. A new streamable
// class needs its header included above and an entry here, because the list is written out by hand
// and nothing in this function finds classes by itself.
void RegisterControlsClasses() {
  RegisterObjectClasses("Shapes", {&TkpSidesRectangle::StaticClassInfo(),
                                   &TkpBlurRectangle::StaticClassInfo(),
                                   &TkpEllipse::StaticClassInfo(), &TkpCircle::StaticClassInfo(),
                                   &TkpArc::StaticClassInfo(), &TkpPie::StaticClassInfo()});
  // The same category as the call before: the callout rectangle joins the six shapes above instead
  // of starting a group of its own.
  RegisterObjectClasses("Shapes", {&TkpCalloutRectangle::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpPanel::StaticClassInfo(), &TkpCalloutPanel::StaticClassInfo(),
                         &TkpLabel::StaticClassInfo(), &TkpValueLabel::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpGroupBox::StaticClassInfo(), &TkpToolBar::StaticClassInfo(),
                         &TkpStatusBar::StaticClassInfo(), &TkpSelectionItem::StaticClassInfo()});
  // Classes with Hud in their name go under "HUD" whatever they are, and nothing else does. The
  // plain twin of such a class stands under its own category: TkpPanel is in "Controls",
  // TkpHudPanel is here.
  RegisterObjectClasses("HUD",
                        {&TkpHudPanel::StaticClassInfo(), &TkpHudLabel::StaticClassInfo(),
                         &TkpHudGroupBox::StaticClassInfo(), &TkpHudStatusBar::StaticClassInfo()});
  RegisterObjectClasses("Controls", {&TkpImageControl::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpButton::StaticClassInfo(), &TkpRoundButton::StaticClassInfo(),
                         &TkpCircleButton::StaticClassInfo(), &TkpSpeedButton::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpColorButton::StaticClassInfo(), &TkpCornerButton::StaticClassInfo(),
                         &TkpBitmapStateButton::StaticClassInfo()});
  RegisterObjectClasses("HUD", {&TkpHudCornerButton::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpPopupButton::StaticClassInfo(), &TkpBitmapButton::StaticClassInfo(),
                         &TkpToolButton::StaticClassInfo(), &TkpPathButton::StaticClassInfo(),
                         &TkpToolPathButton::StaticClassInfo()});
  RegisterObjectClasses("Controls", {&TkpPathCheckBox::StaticClassInfo()});
  // TkpPopupCell is listed with the popup controls, not with the grid. The cell classes
  // TkpCheckCell and TkpTextCell are likewise found beside the control they resemble, further
  // down.
  RegisterObjectClasses("Controls", {&TkpPopup::StaticClassInfo(), &TkpPopupBox::StaticClassInfo(),
                                     &TkpPopupCell::StaticClassInfo()});
  RegisterObjectClasses("HUD", {&TkpHudPopupBox::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpPopupItem::StaticClassInfo(), &TkpMessagePopup::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpCheckBox::StaticClassInfo(), &TkpRadioButton::StaticClassInfo(),
                         &TkpCheckCell::StaticClassInfo()});
  RegisterObjectClasses(
      "HUD", {&TkpHudButton::StaticClassInfo(), &TkpHudRoundButton::StaticClassInfo(),
              &TkpHudCircleButton::StaticClassInfo(), &TkpHudSpeedButton::StaticClassInfo()});
  RegisterObjectClasses(
      "HUD", {&TkpHudCheckBox::StaticClassInfo(), &TkpHudRadioButton::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpProgressBar::StaticClassInfo(), &TkpAniIndicator::StaticClassInfo()});
  // The moving parts, TkpTrack and TkpThumb, are listed next to the bars, so they have a category
  // of their own. Their relative TkpCustomTrack has none and comes near the end.
  RegisterObjectClasses("Controls",
                        {&TkpTrack::StaticClassInfo(), &TkpTrackBar::StaticClassInfo(),
                         &TkpScrollBar::StaticClassInfo(), &TkpSmallScrollBar::StaticClassInfo(),
                         &TkpAngleButton::StaticClassInfo(), &TkpThumb::StaticClassInfo()});
  // The HUD list need not mirror the plain one: TkpSmallScrollBar and TkpThumb have no entry here,
  // so do not derive one list from the other by adding Hud to the names.
  RegisterObjectClasses("HUD", {&TkpHudTrack::StaticClassInfo(), &TkpHudTrackBar::StaticClassInfo(),
                                &TkpHudScrollBar::StaticClassInfo(),
                                &TkpHudAngleButton::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpWindow::StaticClassInfo(), &TkpCloseButton::StaticClassInfo(),
                         &TkpSizeGrip::StaticClassInfo()});
  RegisterObjectClasses("HUD",
                        {&TkpHudWindow::StaticClassInfo(), &TkpHudCloseButton::StaticClassInfo(),
                         &TkpHudSizeGrip::StaticClassInfo()});
  // The tab item shares the category of its tab control. "Items" further down is used for list box
  // items, tree view items and grid columns, so it does not gather every class with Item in its
  // name.
  RegisterObjectClasses("Controls",
                        {&TkpTabControl::StaticClassInfo(), &TkpTabItem::StaticClassInfo()});
  RegisterObjectClasses("HUD",
                        {&TkpHudTabControl::StaticClassInfo(), &TkpHudTabItem::StaticClassInfo()});
  RegisterObjectClasses("Layouts",
                        {&TkpGridLayout::StaticClassInfo(), &TkpScaledLayout::StaticClassInfo(),
                         &TkpSplitLayout::StaticClassInfo(), &TkpNonPLLayout::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpScrollBox::StaticClassInfo(), &TkpVertScrollBox::StaticClassInfo(),
                         &TkpFramedScrollBox::StaticClassInfo(),
                         &TkpFramedVertScrollBox::StaticClassInfo()});
  RegisterObjectClasses("Lists",
                        {&TkpListBox::StaticClassInfo(), &TkpStringListBox::StaticClassInfo(),
                         &TkpHorzListBox::StaticClassInfo()});
  // List box items are kept apart from the "Lists" call above, so container and content appear
  // under different categories. The HUD call that follows does not split them: TkpHudListBoxItem
  // is in the same list as its boxes.
  RegisterObjectClasses("Items", {&TkpListBoxItem::StaticClassInfo()});
  RegisterObjectClasses(
      "HUD", {&TkpHudListBox::StaticClassInfo(), &TkpHudHorzListBox::StaticClassInfo(),
              &TkpHudStringListBox::StaticClassInfo(), &TkpHudListBoxItem::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpTextBox::StaticClassInfo(), &TkpRoundTextBox::StaticClassInfo(),
                         &TkpTextBoxClearBtn::StaticClassInfo(), &TkpTextCell::StaticClassInfo()});
  RegisterObjectClasses(
      "HUD", {&TkpHudTextBox::StaticClassInfo(), &TkpHudRoundTextBox::StaticClassInfo()});
  RegisterObjectClasses("Controls", {&TkpMemo::StaticClassInfo()});
  RegisterObjectClasses("HUD", {&TkpHudMemo::StaticClassInfo()});
  RegisterClass(TkpMemoLines::StaticClassInfo()); // the value of a memo's Lines
  RegisterObjectClasses("Controls",
                        {&TkpNumberBox::StaticClassInfo(), &TkpSpinBox::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpComboBox::StaticClassInfo(), &TkpStringComboBox::StaticClassInfo(),
                         &TkpComboListBox::StaticClassInfo(), &TkpComboTextBox::StaticClassInfo(),
                         &TkpComboTrackBar::StaticClassInfo()});
  RegisterObjectClasses(
      "HUD", {&TkpHudComboBox::StaticClassInfo(), &TkpHudStringComboBox::StaticClassInfo(),
              &TkpHudComboTextBox::StaticClassInfo(), &TkpHudComboTrackBar::StaticClassInfo()});
  RegisterObjectClasses("HUD",
                        {&TkpHudNumberBox::StaticClassInfo(), &TkpHudSpinBox::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpExpander::StaticClassInfo(), &TkpExpanderButton::StaticClassInfo()});
  RegisterObjectClasses("Lists", {&TkpTreeView::StaticClassInfo()});
  RegisterObjectClasses("Items", {&TkpTreeViewItem::StaticClassInfo()});
  RegisterObjectClasses(
      "HUD", {&TkpHudTreeView::StaticClassInfo(), &TkpHudTreeViewItem::StaticClassInfo()});
  // The two grids are lists, and the columns in the next call are items. TkpCustomGrid is
  // registered near the end without a category.
  RegisterObjectClasses("Lists", {&TkpGrid::StaticClassInfo(), &TkpStringGrid::StaticClassInfo()});
  RegisterObjectClasses("Items",
                        {&TkpColumn::StaticClassInfo(), &TkpCheckColumn::StaticClassInfo(),
                         &TkpProgressColumn::StaticClassInfo(), &TkpPopupColumn::StaticClassInfo(),
                         &TkpImageColumn::StaticClassInfo(), &TkpStringColumn::StaticClassInfo()});
  RegisterObjectClasses("Controls",
                        {&TkpHeader::StaticClassInfo(), &TkpHeaderItem::StaticClassInfo()});
  // Colour controls.
  RegisterObjectClasses("Colors",
                        {&TkpHueTrackBar::StaticClassInfo(), &TkpAlphaTrackBar::StaticClassInfo(),
                         &TkpBWTrackBar::StaticClassInfo(), &TkpColorBox::StaticClassInfo(),
                         &TkpColorQuad::StaticClassInfo(), &TkpColorPicker::StaticClassInfo()});
  RegisterObjectClasses("Colors",
                        {&TkpGradientEdit::StaticClassInfo(), &TkpColorPanel::StaticClassInfo(),
                         &TkpComboColorBox::StaticClassInfo()});
  RegisterObjectClasses(
      "HUD", {&TkpHudHueTrackBar::StaticClassInfo(), &TkpHudAlphaTrackBar::StaticClassInfo(),
              &TkpHudBWTrackBar::StaticClassInfo(), &TkpHudComboColorBox::StaticClassInfo()});
  // RegisterClass takes no category, so this track bar is known to the registry but is not placed
  // under "Colors" with the bars around it.
  RegisterClass(TkpBitmapTrackBar::StaticClassInfo());
  RegisterObjectClasses("Layouts", {&TkpSplitter::StaticClassInfo()});
  RegisterObjectClasses("Extras",
                        {&TkpIPhoneButton::StaticClassInfo(), &TkpDockBar::StaticClassInfo(),
                         &TkpDropTarget::StaticClassInfo(), &TkpPlotGrid::StaticClassInfo(),
                         &TkpImageViewer::StaticClassInfo()});
  // Also without a category: the scroll boxes registered above have one, their content class does
  // not.
  RegisterClass(TkpScrollContent::StaticClassInfo());
  RegisterObjectClasses("Controls",
                        {&TkpCalendar::StaticClassInfo(), &TkpCalendarBox::StaticClassInfo(),
                         &TkpCalendarTextBox::StaticClassInfo()});
  // Only the compounds themselves belong in this group. Their captions and editors are of classes
  // registered above, such as TkpLabel and TkpTrackBar, and are made by the compound's constructor
  // and never written as children, so they need no entry as parts.
  RegisterObjectClasses(
      "Compound",
      {&TkpCompoundTrackBar::StaticClassInfo(), &TkpCompoundAngleBar::StaticClassInfo(),
       &TkpCompoundTextBox::StaticClassInfo(), &TkpCompoundMemo::StaticClassInfo(),
       &TkpCompoundNumberBox::StaticClassInfo(), &TkpCompoundPopupBox::StaticClassInfo(),
       &TkpCompoundColorButton::StaticClassInfo(), &TkpCompoundImage::StaticClassInfo()});
  // For streaming only: the base of every captioned control and the grid's image cell.
  RegisterClass(TkpTextControl::StaticClassInfo());
  // This and the calls down to TkpCustomGrid pass no category either. Moving one of them into a
  // RegisterObjectClasses call would give it a palette category.
  RegisterClass(TkpCustomButton::StaticClassInfo());
  RegisterClass(TkpCustomCheck::StaticClassInfo());
  // The image and progress cells have no category, unlike the check, text and popup cells, which
  // are under "Controls".
  RegisterClass(TkpImageCell::StaticClassInfo());
  RegisterClass(TkpProgressCell::StaticClassInfo());
  RegisterClass(TkpCustomTrack::StaticClassInfo());
  RegisterClass(TkpCustomTextBox::StaticClassInfo());
  RegisterClass(TkpCustomGrid::StaticClassInfo());
  // The image list is a component of forms, not an object of the scene.
  RegisterClass(TkpImageList::StaticClassInfo());
  // Unlike the image list, the boxes here are registered as scene objects with a category, and
  // their item follows under "Items" as for the plain list box.
  RegisterObjectClasses(
      "Lists", {&TkpImageListBox::StaticClassInfo(), &TkpHorzImageListBox::StaticClassInfo()});
  RegisterObjectClasses("Items", {&TkpImageListBoxItem::StaticClassInfo()});
  RegisterObjectClasses(
      "HUD", {&TkpHudImageListBox::StaticClassInfo(), &TkpHudHorzImageListBox::StaticClassInfo()});
}

// Nothing is registered or installed during this call. It queues start-up and shutdown functions,
// which is why it has to come before the toolkit starts.
void RegisterControlsToolkit() {
  // The flag is never reset here, so it holds for the life of the process: a later call returns at
  // once and no start-up or shutdown function is queued a second time.
  static bool added = false;
  if (added)
    return;
  added = true;
  // Only the queueing is guarded by the flag. RegisterControlsClasses has no check of its own, so
  // calling it directly and then starting the toolkit runs the whole list twice.
  AddToolkitStartup(TkpStartupStage::Palette, RegisterControlsClasses);
  // The menu look is queued as a pair, install at start-up and remove at shutdown. Keep both
  // halves when changing one, or the look would stay installed after the toolkit ends.
  AddToolkitStartup(TkpStartupStage::Palette, InstallToolkitMenuLook);
  AddToolkitShutdown(RemoveToolkitMenuLook);
  AddToolkitShutdown(TkpImageThread::Shutdown); // picture loads end before the codecs go
  // The second pair, for the colour dialog. The class list has no such counterpart: nothing queued
  // here takes the registrations back.
  AddToolkitStartup(TkpStartupStage::Palette, InstallColorDialog);
  AddToolkitShutdown(RemoveColorDialog);
}
