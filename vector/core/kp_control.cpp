// TkpControl: style lookup and application, binding between controls, tab order, the action
// link, help properties and the class table.

#include "vector/core/kp_control.h"

#include "rtl/class_builder.h"

#include "rtl/text.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_resources.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_translation.h"

#include <algorithm>

namespace {

// The style tree of the scene's style container, null when there is none.
TkpObject *SceneStyleRoot(IplScene *scene) {
  TkpResources *resources = scene ? scene->GetStyle() : nullptr;
  return resources ? resources->Root() : nullptr;
}

// What the scene's style tree has under Name; null without one.
TkpObject *FindInSceneStyle(IplScene *scene, std::string_view name) {
  TkpResources *resources = scene ? scene->GetStyle() : nullptr;
  return resources ? resources->FindTemplate(name) : nullptr;
}

// "TkpButton" gives "buttonstyle": the class name less its first three characters.
std::string ClassStyleName(const TClassInfo &cls) {
  const std::string &name = cls.Name();
  // A class name of three characters or fewer gives plain "style".
  return (name.size() > 3 ? name.substr(3) : std::string()) + "style";
}

// The newest stored live object named Name that is neither Control nor one of its ancestors:
// cloning one of those would copy the control into its own style, and again at every paint.
TkpObject *FindLiveTemplate(std::string_view name, const TkpControl *control) {
  const std::vector<IkpLiveObject *> live = LiveObjects();
  for (auto it = live.rbegin(); it != live.rend(); ++it) {
    if (!(*it)->Stored() || !SameText((*it)->ResourceName(), name))
      continue;
    auto *object = dynamic_cast<TkpObject *>(*it);
    // A candidate that contains the control is passed over and the walk goes on to older objects,
    // so a usable template further back is still found.
    if (object && !object->Contains(control))
      return object;
  }
  return nullptr;
}

} // namespace

// --- TkpControlActionLink ----------------------------------------------------------------------

TkpControlActionLink::TkpControlActionLink(TkpControl *client) : m_client(client) {}

void TkpControlActionLink::AssignClient(TObject *client) {
  // A client that is not a TkpControl leaves the reference empty, which is why the tests below
  // check Client() for null.
  m_client = TWeakRef<TkpControl>(dynamic_cast<TkpControl *>(client));
}

bool TkpControlActionLink::DoShowHint(WideString &HintStr) {
  if (TCustomAction *action = CustomAction())
    action->DoHint(HintStr);
  return true;
}

// A property counts as linked only while the control's value still equals the action's, so a value
// changed on the control alone stops following the action. The base test comes first, because
// CustomAction() is dereferenced after it; the other tests are built the same way.
bool TkpControlActionLink::IsCaptionLinked() const {
  const auto *text_control = dynamic_cast<const IkpTextControl *>(Client());
  return TActionLink::IsCaptionLinked() && text_control &&
         text_control->Text() == CustomAction()->Caption();
}

bool TkpControlActionLink::IsEnabledLinked() const {
  const TkpControl *c = Client();
  return TActionLink::IsEnabledLinked() && c && c->Enabled() == CustomAction()->Enabled();
}

bool TkpControlActionLink::IsHintLinked() const {
  const TkpControl *c = Client();
  return TActionLink::IsHintLinked() && c && c->Hint() == CustomAction()->Hint();
}

bool TkpControlActionLink::IsVisibleLinked() const {
  const TkpControl *c = Client();
  return TActionLink::IsVisibleLinked() && c && c->Visible() == CustomAction()->Visible();
}

bool TkpControlActionLink::IsOnExecuteLinked() const {
  const TkpControl *c = Client();
  return TActionLink::IsOnExecuteLinked() && c && c->OnClick == CustomAction()->OnExecute;
}

// The three help values link as one: a control with the action's context but a different keyword
// follows none of them.
bool TkpControlActionLink::IsHelpLinked() const {
  const TkpControl *c = Client();
  const TCustomAction *a = CustomAction();
  return TActionLink::IsHelpLinked() && c && c->HelpContext() == a->HelpContext() &&
         c->HelpKeyword() == a->HelpKeyword() && c->HelpType() == a->HelpType();
}

// The test compares with the caption the action holds now, so the action has to call this before
// it stores the new one. Called afterwards, the old text would differ from the new caption and the
// link would count as broken. The setters below depend on the same order.
void TkpControlActionLink::SetCaption(const WideString &value) {
  if (IsCaptionLinked())
    if (auto *text_control = dynamic_cast<IkpTextControl *>(Client()))
      text_control->SetText(value);
}

// Client() needs no null check of its own here, since IsEnabledLinked is true only with a client.
// The setters below rely on their tests in the same way.
void TkpControlActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked())
    Client()->SetEnabled(value);
}

void TkpControlActionLink::SetHint(const WideString &value) {
  if (IsHintLinked())
    Client()->SetHint(value);
}

void TkpControlActionLink::SetVisible(bool value) {
  if (IsVisibleLinked())
    Client()->SetVisible(value);
}

void TkpControlActionLink::SetOnExecute(const TNotifyEvent &value) {
  if (IsOnExecuteLinked())
    Client()->OnClick = value;
}

void TkpControlActionLink::SetHelpContext(int32_t value) {
  if (IsHelpLinked())
    Client()->SetHelpContext(value);
}

void TkpControlActionLink::SetHelpKeyword(const std::string &value) {
  if (IsHelpLinked())
    Client()->SetHelpKeyword(value);
}

void TkpControlActionLink::SetHelpType(THelpType value) {
  if (IsHelpLinked())
    Client()->SetHelpType(value);
}

// --- TkpControl: life ----------------------------------------------------------------------------

TkpControl::TkpControl(TComponent *owner) : TkpVisualObject(owner) {}

TkpControl::~TkpControl() = default;

// Unties the binding in both directions while the control is still whole. The source drops it from
// its list, and each control bound to it has its source reset directly, as SetBindingSource would
// only call back here to edit a list that is about to go.
void TkpControl::BeforeDestruction() {
  m_action_link.reset();
  if (TkpControl *source = m_binding_source.Get())
    source->RemoveBoundControl(this);
  for (TkpControl *bound : BoundControls())
    bound->m_binding_source.Reset();
  m_bound.reset();
  Super::BeforeDestruction();
}

void TkpControl::Loaded() {
  Super::Loaded();
  if (IplScene *scene = Scene(); scene && scene->GetActiveControl() == this)
    SetFocus();
}

// --- style -------------------------------------------------------------------------------------

void TkpControl::SetResource(const std::string &value) {
  // While the control loads or is inside an update, only the flag is set, and the next BeforePaint
  // or EnterFocus builds the style. Setting the same name again also rebuilds it.
  m_resource = value;
  m_need_style = true;
  if (!HasState(csLoading) && UpdateCount() == 0)
    ApplyResource();
}

// Searches in rounds, each run only while there is no copy yet: first by Resource in the scene's
// style, the default style and the live objects, then by class name in the scene's style, then in
// the default style. A TkpBackground without a Resource tries "backgroundstyle" in the scene's
// style, then in the default one, and last "controlstyle", from its parent class, in the default
// one. The result is a fresh copy, or null when nothing fits.
TkpVisualObject *TkpControl::CloneStyleTemplate() {
  if (!m_resource.empty() && m_resource == ResourceName())
    return nullptr; // a style part naming itself
  IplScene *scene = Scene();
  TkpObject *result = nullptr;
  // Held weakly because cloning and LoadDefaultStyle run between this lookup and the second use of
  // the template.
  TWeakRef<TkpObject> named_in_scene; // what Resource names in the scene's style
  if (!m_resource.empty()) {
    TkpObject *found = FindInSceneStyle(scene, m_resource);
    named_in_scene = TWeakRef<TkpObject>(found);
    if (!found)
      found = FindInDefaultStyle(m_resource);
    if (!found)
      found = FindLiveTemplate(m_resource, this);
    // A template that is not visual is skipped here, which leaves the result null and lets the
    // search by class name go on.
    if (found && found->IsVisual()) {
      result = found->Clone(this);
      // The copy gives up the name, so a later FindLiveTemplate cannot take it for the template
      // itself.
      if (result)
        result->SetResourceName({});
    }
  }
  const std::string by_class = ClassStyleName(ClassInfo());
  if (!result) {
    LoadDefaultStyle();
    if (SceneStyleRoot(scene)) {
      // A template the scene's style has under Resource keeps the class's own from being taken.
      TkpObject *found = named_in_scene.Get();
      if (!found)
        found = FindInSceneStyle(scene, by_class);
      if (found)
        result = found->Clone(this);
    }
  }
  if (!result) {
    if (DefaultStyle()) {
      // Resource is tried once more now that LoadDefaultStyle has run, then the class's own name,
      // then its parent class's name, one level up and no further.
      TkpObject *found = m_resource.empty() ? nullptr : FindInDefaultStyle(m_resource);
      if (!found)
        found = FindInDefaultStyle(by_class);
      if (!found)
        if (const TClassInfo *parent = ClassInfo().Parent())
          found = FindInDefaultStyle(ClassStyleName(*parent));
      if (found)
        result = found->Clone(this);
    }
  }
  if (result && !result->IsVisual()) {
    result->Free(); // only a visual copy can be laid out and painted as the control's look
    return nullptr;
  }
  return static_cast<TkpVisualObject *>(result);
}

void TkpControl::ApplyResource() {
  if (!m_need_style)
    return;
  // Cleared before any work, so a nested call returns at once, and a control without a template
  // does not search again at every paint. When no template is found, the present style stays in
  // place.
  m_need_style = false;
  TkpVisualObject *style = CloneStyleTemplate();
  if (!style)
    return;
  IplScene *scene = Scene();
  const bool hold_updates = scene && HasState(csLoading);
  // The former setting is remembered and put back below, so updates that were already held stay
  // held.
  const bool was_disabled = hold_updates && scene->GetDisableUpdate();
  if (hold_updates)
    scene->SetDisableUpdate(true);
  // The old style goes only after a new copy exists, and FreeStyle runs while the old parts are
  // still there.
  if (TkpVisualObject *old = m_style_object.Get()) {
    FreeStyle();
    old->Free();
  }
  style->SetAlign(vaContents); // no parent yet: nothing realigns
  style->SetDesignHide(false);
  m_style_object = TWeakRef<TkpVisualObject>(style);
  AddObject(style);
  style->SetIndex(0);
  // FindLiveTemplate passes over objects that are not stored, so no other control clones this copy
  // as a template.
  style->SetStored(false);
  style->Lock();
  ApplyStyle();
  if (hold_updates)
    scene->SetDisableUpdate(was_disabled);
  UpdateEffects();
  if (OnApplyResource)
    OnApplyResource(this);
}

void TkpControl::BeforePaint() {
  Super::BeforePaint();
  ApplyResource();
}

void TkpControl::EnterFocus() {
  // Applied before the base class handles the focus, so that the style's parts exist by then.
  ApplyResource();
  Super::EnterFocus();
}

void TkpControl::UpdateResource() {
  if (HasState(csLoading) || HasState(csDestroying))
    return;
  // The base call may free the control, so nothing of it is touched afterwards until the weak
  // reference has been checked.
  const TWeakRef<TkpControl> self(this);
  Super::UpdateResource();
  if (!self.Get())
    return;
  m_need_style = true;
  ApplyResource();
}

TkpObject *TkpControl::FindResource(std::string_view name) {
  // The style's own parts are searched first and win over an object of the same name that the base
  // class would find.
  if (TkpVisualObject *style = m_style_object.Get())
    if (TkpObject *found = style->FindResource(name))
      return found;
  return Super::FindResource(name);
}

void TkpControl::ApplyStyle() {
  IplScene *scene = Scene();
  // A style applied while the control already has the focus has missed the change of focus, so its
  // focused animation and effect are started here. Either may run code that frees the control,
  // hence the check after each.
  if (IsFocused() && CanFocused() && !DisableFocusEffect() && !GlobalDisableFocusEffect) {
    RecalcUpdateRect();
    Repaint();
    const TWeakRef<TkpControl> self(this);
    StartTriggerAnimation(this, "IsFocused");
    if (!self.Get())
      return;
    ApplyTriggerEffect(this, "IsFocused");
    if (!self.Get())
      return;
  }
  // The translation replaces the hint itself, so at design time the hint is left as it was
  // written.
  if (m_auto_translate && ShowHint() && !Hint().empty() && scene && !scene->GetDesignTime())
    SetHint(Translate(Hint()));
}

// --- data binding ------------------------------------------------------------------------------

void TkpControl::SetBindingSource(TkpControl *value) {
  if (value == m_binding_source.Get())
    return;
  if (TkpControl *old = m_binding_source.Get())
    old->RemoveBoundControl(this);
  m_binding_source = TWeakRef<TkpControl>(value);
  // AddBoundControl sends the source's data at once, so binding can change this control's value
  // straight away.
  if (value)
    value->AddBoundControl(this);
}

// The returned list is a copy, so bindings added or removed during a caller's loop change m_bound
// and not the list being walked. Controls that are gone are left out.
std::vector<TkpControl *> TkpControl::BoundControls() const {
  std::vector<TkpControl *> list;
  if (m_bound)
    for (const auto &ref : *m_bound)
      if (TkpControl *control = ref.Get())
        list.push_back(control);
  return list;
}

void TkpControl::AddBoundControl(TkpControl *control) {
  if (!control || control == this)
    return;
  if (!m_bound)
    m_bound = std::make_unique<std::vector<TWeakRef<TkpControl>>>();
  // Dropping dead references first leaves the duplicate test below with live controls only. A
  // control that is already listed returns there and is sent no data.
  std::erase_if(*m_bound, [](const TWeakRef<TkpControl> &ref) { return !ref.Get(); });
  const TWeakRef<TkpControl> ref(control);
  if (std::find(m_bound->begin(), m_bound->end(), ref) != m_bound->end())
    return;
  m_bound->push_back(ref);
  control->m_binding_source = TWeakRef<TkpControl>(this);
  // Sends the data to all bound controls again, not just to the new one.
  UpdateBoundControls();
}

void TkpControl::RemoveBoundControl(TkpControl *control) {
  if (!m_bound || !control)
    return;
  std::erase(*m_bound, TWeakRef<TkpControl>(control));
}

void TkpControl::UpdateBoundControls() {
  for (TkpControl *bound : BoundControls()) {
    const TWeakRef<TkpControl> self(this);
    // The data is read afresh for each control. SetData may run code that frees this control, and
    // the loop then ends before GetData is called on it.
    bound->SetData(GetData());
    if (!self.Get())
      return;
  }
}

// --- tab order ---------------------------------------------------------------------------------

int TkpControl::TabOrder() const {
  // The order is the control's place in the parent's list, counted from 0: the third entry gives
  // 2, and a control without a parent or outside the list gives -1.
  const TkpVisualObject *parent = VisualParent();
  if (!parent || parent->TabOrderCount() == 0)
    return -1;
  std::vector<TkpVisualObject *> list;
  parent->GetTabOrderList(list, false);
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TkpControl::SetTabOrder(int value) {
  if (HasState(csLoading)) {
    // While loading, the value is only noted in the 16-bit field and the parent's list is not
    // touched; 40000 is held to 32767.
    SetTabOrderField(static_cast<int16_t>(std::clamp(value, -32768, 32767)));
    return;
  }
  if (TkpVisualObject *parent = VisualParent())
    parent->MoveTabOrder(this, value); // clamped to the list; nothing when not in it
}

// --- action ------------------------------------------------------------------------------------

TBasicAction *TkpControl::GetAction() const {
  return m_action_link ? m_action_link->Action() : nullptr;
}

void TkpControl::SetAction(TBasicAction *value) {
  if (!value) {
    m_action_link.reset();
    return;
  }
  // The link is made for the first action and reused for later ones; only a null action drops it.
  if (!m_action_link)
    m_action_link = MakeOwned<TkpControlActionLink>(this);
  m_action_link->SetAction(value);
  m_action_link->OnChange = TNotifyEvent::Bind<&TkpControl::LinkChanged>(this);
  // An action that is still loading passes true, so values the control already has of its own are
  // not overwritten.
  ActionChange(value, value->HasState(csLoading));
}

void TkpControl::LinkChanged(TObject *sender) {
  // A change in the current action is copied over in full, without regard to the control's own
  // values; other senders are ignored.
  if (sender && sender == GetAction())
    ActionChange(sender, false);
}

void TkpControl::InitiateAction() {
  if (m_action_link)
    m_action_link->Update();
}

// Copies the action's values to the control. With check_defaults a value is copied only where the
// control's own looks untouched: text that is empty or equals Name, an empty hint, Enabled and
// Visible still on, no OnClick. A control already hidden thus stays hidden even if the action is
// visible.
void TkpControl::ActionChange(TObject *sender, bool check_defaults) {
  auto *action = dynamic_cast<TCustomAction *>(sender);
  if (!action)
    return;
  const TWeakRef<TkpControl> self(this);
  if (auto *text_control = dynamic_cast<IkpTextControl *>(this)) {
    const WideString text = text_control->Text();
    if (!check_defaults || text.empty() || text == Utf8ToWide(Name()))
      text_control->SetText(action->Caption());
  }
  // Setting the text can run handlers that free the control, so it is checked before its other
  // properties are set.
  if (!self.Get())
    return;
  if (!check_defaults || Enabled())
    SetEnabled(action->Enabled());
  if (!check_defaults || Hint().empty())
    SetHint(action->Hint());
  if (!check_defaults || Visible())
    SetVisible(action->Visible());
  if (!self.Get())
    return;
  if (!check_defaults || !OnClick)
    OnClick = action->OnExecute;
}

// --- help and text -----------------------------------------------------------------------------

void TkpControl::SetHelpKeyword(const std::string &value) {
  // Setting a keyword also selects keyword help. During loading the type is left alone, so the
  // streamed HelpType holds whatever order the properties arrive in; SetHelpContext does the same
  // for context help.
  if (!HasState(csLoading))
    m_help_type = htKeyword;
  m_help_keyword = value;
}

void TkpControl::SetHelpContext(int32_t value) {
  if (!HasState(csLoading))
    m_help_type = htContext;
  m_help_context = value;
}

// Help values that match a linked action's are not written out, as they come from the action.
bool TkpControl::HelpStored() const { return !m_action_link || !m_action_link->IsHelpLinked(); }

TAMSEL_PUBLISH(TkpControlActionLink, b) {}

TAMSEL_PUBLISH(TkpControl, b) {
  b.Enum("HelpType", &Self::HelpType, &Self::SetHelpType)
      .Default(htContext)
      .Stored([](const Self &o) { return o.HelpStored(); });
  b.String("HelpKeyword", &Self::HelpKeyword, &Self::SetHelpKeyword).Stored([](const Self &o) {
    return o.HelpStored() && !o.m_help_keyword.empty();
  });
  b.Integer("HelpContext", &Self::HelpContext, &Self::SetHelpContext)
      .Default(0)
      .Stored([](const Self &o) { return o.HelpStored() && o.m_help_context != 0; });
  b.String("Resource", &Self::Resource, &Self::SetResource);
  // A control outside its parent's tab list reads -1, which is the default and so is not streamed.
  b.Integer("TabOrder", &Self::TabOrder, &Self::SetTabOrder).Default(-1);
}
