/*
 * Carries an action's new values out to its linked clients, and a link's Execute or Update back to
 * the action. A value setter goes through StoreAndTell, which offers the value to each
 * TActionLink, stores it and then calls Change, so that the links fire OnChange. A link knows its
 * action by object id, while the action keeps raw link pointers in m_clients, so SetAction and
 * both BeforeDestruction methods have to keep the two sides in step.
 */
#include "forms/actions.h"

#include "forms/action_list.h"
#include "forms/control.h"
#include "rtl/class_builder.h"

#include <algorithm>

// --- TBasicAction --------------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent *owner) : TComponent(owner) {}

void TBasicAction::BeforeDestruction() {
  // The ids are cleared directly because SetAction would erase from m_clients, which is emptied in
  // one go below.
  for (TBasicActionLink *link : std::vector<TBasicActionLink *>(m_clients))
    link->m_action = 0;
  m_clients.clear();
  Super::BeforeDestruction();
}

template <class F> void TBasicAction::ForEachLink(F each) {
  // A callback may link or unlink clients, so a copy is walked; a link added meanwhile is not
  // visited in this round.
  for (TBasicActionLink *link : std::vector<TBasicActionLink *>(m_clients)) {
    const TWeakRef<TBasicActionLink> alive(link);
    if (alive && std::find(m_clients.begin(), m_clients.end(), link) != m_clients.end())
      each(*link);
  }
}

bool TBasicAction::Execute() {
  if (!OnExecute.Assigned())
    return false;
  OnExecute(this);
  return true;
}

bool TBasicAction::Update() {
  if (!OnUpdate.Assigned())
    return false;
  OnUpdate(this);
  return true;
}

void TBasicAction::Change() {
  ForEachLink([](TBasicActionLink &link) { link.Change(); });
}

// --- TCustomAction -------------------------------------------------------------------------

template <class T, class Arg>
void TCustomAction::StoreAndTell(T &field, const T &value, void (TActionLink::*tell)(Arg)) {
  if (field == value)
    return;
  // The links are told while field still holds the old value, because a control link compares its
  // control with the action. With both enabled, SetEnabled(false) finds true == true and disables
  // the control; a control disabled on its own gives false == true and is left alone. Storing
  // first would compare true with false, and controls that follow the action would no longer count
  // as linked.
  ForEachLink([&](TBasicActionLink &link) {
    // A plain TBasicActionLink has no value setters; it hears of the new value only through Change
    // below.
    if (auto *action_link = dynamic_cast<TActionLink *>(&link))
      (action_link->*tell)(value);
  });
  field = value;
  Change();
}

void TCustomAction::SetCaption(const WideString &value) {
  StoreAndTell(m_caption, value, &TActionLink::SetCaption);
}
void TCustomAction::SetChecked(bool value) {
  StoreAndTell(m_checked, value, &TActionLink::SetChecked);
}
void TCustomAction::SetEnabled(bool value) {
  StoreAndTell(m_enabled, value, &TActionLink::SetEnabled);
}
void TCustomAction::SetHint(const WideString &value) {
  StoreAndTell(m_hint, value, &TActionLink::SetHint);
}
void TCustomAction::SetVisible(bool value) {
  StoreAndTell(m_visible, value, &TActionLink::SetVisible);
}
void TCustomAction::SetHelpContext(int32_t value) {
  StoreAndTell(m_help_context, value, &TActionLink::SetHelpContext);
}
void TCustomAction::SetHelpKeyword(const std::string &value) {
  StoreAndTell(m_help_keyword, value, &TActionLink::SetHelpKeyword);
}
void TCustomAction::SetHelpType(THelpType value) {
  StoreAndTell(m_help_type, value, &TActionLink::SetHelpType);
}

void TCustomAction::SetImageIndex(int32_t value) {
  StoreAndTell(m_image_index, value, &TActionLink::SetImageIndex);
}

// Disabled, the action returns false without looking at OnExecute, so a caller can't tell this
// from an action with no handler.
bool TCustomAction::Execute() { return m_enabled && TBasicAction::Execute(); }

TActionList *TCustomAction::ActionList() const {
  return dynamic_cast<TActionList *>(TObject::FromId(m_action_list));
}

void TCustomAction::SetActionList(TActionList *value) {
  TActionList *old = ActionList();
  if (old == value)
    return;
  // Stored before either list hears of it, so an OnChange handler run by RemoveAction or AddAction
  // already sees the new list through ActionList.
  m_action_list = value ? value->Id() : 0;
  if (old)
    old->RemoveAction(this);
  if (value)
    value->AddAction(this);
  // The image index now refers to another list's images, or to none, so linked clients have to
  // look again.
  Change();
}

void TCustomAction::BeforeDestruction() {
  // When the list itself is freeing the action, the id is already 0 and this step is passed over.
  if (TActionList *list = ActionList())
    list->RemoveAction(this);
  m_action_list = 0;
  Super::BeforeDestruction();
}

// During loading the answer is true even before a list has been set.
bool TCustomAction::HasParent() const { return ActionList() || HasState(csLoading); }

TComponent *TCustomAction::GetParentComponent() const { return ActionList(); }

// A parent that is not an action list, null included, is ignored, so this can't take an action out
// of its list.
void TCustomAction::SetParentComponent(TComponent *parent) {
  if (auto *list = dynamic_cast<TActionList *>(parent))
    SetActionList(list);
}

bool TCustomAction::DoHint(WideString &HintStr) {
  // Showing is the default; a handler has to set this to false to hide the hint.
  bool can_show = true;
  OnHint(HintStr, can_show);
  return can_show;
}

// --- links ---------------------------------------------------------------------------------

void TBasicActionLink::BeforeDestruction() {
  // Takes the link out of the action's m_clients, which would otherwise keep a pointer to a dead
  // link.
  SetAction(nullptr);
  Super::BeforeDestruction();
}

TBasicAction *TBasicActionLink::Action() const {
  return dynamic_cast<TBasicAction *>(TObject::FromId(m_action));
}

// Moves the link from the old action's m_clients to the new one's. The early return for the same
// action keeps a link from being entered twice. No values of the new action are passed to the
// client here.
void TBasicActionLink::SetAction(TBasicAction *value) {
  TBasicAction *old = Action();
  if (old == value)
    return;
  if (old)
    std::erase(old->m_clients, this);
  m_action = value ? value->Id() : 0;
  if (value)
    value->m_clients.push_back(this);
}

bool TBasicActionLink::Execute(TComponent *) {
  TBasicAction *action = Action();
  return action && action->Execute();
}

bool TBasicActionLink::Update() {
  TBasicAction *action = Action();
  return action && action->Update();
}

void TBasicActionLink::Change() { OnChange(Action()); }

TCustomAction *TActionLink::CustomAction() const { return dynamic_cast<TCustomAction *>(Action()); }

// These test only the kind of action. TControlActionLink narrows the enabled, hint, visible and
// OnExecute answers by comparing values; caption, check state and help keep this one.
bool TActionLink::IsCaptionLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsCheckedLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsEnabledLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsHintLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsVisibleLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsOnExecuteLinked() const { return CustomAction() != nullptr; }
bool TActionLink::IsHelpLinked() const { return CustomAction() != nullptr; }

bool TActionLink::DoShowHint(WideString &HintStr) {
  TCustomAction *action = CustomAction();
  return !action || action->DoHint(HintStr);
}

// The id lets the link outlive its control: Client then gives null and the four tests below give
// false.
TControlActionLink::TControlActionLink(TControl *client) : m_client(client ? client->Id() : 0) {}

TControl *TControlActionLink::Client() const {
  return dynamic_cast<TControl *>(TObject::FromId(m_client));
}

bool TControlActionLink::IsEnabledLinked() const {
  TControl *c = Client();
  // The base test has to come first: it establishes that CustomAction is not null before its value
  // is read.
  return TActionLink::IsEnabledLinked() && c && c->Enabled() == CustomAction()->Enabled();
}

bool TControlActionLink::IsHintLinked() const {
  TControl *c = Client();
  return TActionLink::IsHintLinked() && c && c->Hint() == CustomAction()->Hint();
}

bool TControlActionLink::IsVisibleLinked() const {
  TControl *c = Client();
  return TActionLink::IsVisibleLinked() && c && c->Visible() == CustomAction()->Visible();
}

bool TControlActionLink::IsOnExecuteLinked() const {
  TControl *c = Client();
  // The handlers themselves are compared, so a control given a click handler of its own no longer
  // counts as linked.
  return TActionLink::IsOnExecuteLinked() && c && c->OnClick == CustomAction()->OnExecute;
}

void TControlActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked())
    Client()->SetEnabled(value);
}

void TControlActionLink::SetHint(const WideString &value) {
  if (IsHintLinked())
    Client()->SetHint(value);
}

void TControlActionLink::SetVisible(bool value) {
  if (IsVisibleLinked())
    Client()->SetVisible(value);
}

void TControlActionLink::SetOnExecute(const TNotifyEvent &value) {
  if (IsOnExecuteLinked())
    Client()->OnClick = value;
}

// --- the class tables ------------------------------------------------------------------------

TAMSEL_PUBLISH(TBasicAction, b) {
  b.Event("OnExecute", &Self::OnExecute);
  b.Event("OnUpdate", &Self::OnUpdate);
}

TAMSEL_PUBLISH(TCustomAction, b) {
  b.WideText("Caption", &Self::Caption, &Self::SetCaption);
  // The defaults here repeat the member initializers in the header, such as -1 for the image
  // index; change both together.
  b.Bool("Checked", &Self::Checked, &Self::SetChecked).Default(false);
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true);
  b.Integer("HelpContext", &Self::HelpContext, &Self::SetHelpContext).Default(0);
  b.String("HelpKeyword", &Self::HelpKeyword, &Self::SetHelpKeyword);
  b.Enum("HelpType", &Self::HelpType, &Self::SetHelpType).Default(htKeyword);
  b.WideText("Hint", &Self::Hint, &Self::SetHint);
  b.Integer("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Default(-1);
  b.Bool("Visible", &Self::Visible, &Self::SetVisible).Default(true);
  b.Event("OnHint", &Self::OnHint);
}

TAMSEL_PUBLISH(TAction, b) {}
TAMSEL_PUBLISH(TBasicActionLink, b) {}
TAMSEL_PUBLISH(TActionLink, b) {}
TAMSEL_PUBLISH(TControlActionLink, b) {}
