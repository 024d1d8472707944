// TkpVisualObject: script handler names, the data-binding core, child lookup by FindTag and the
// object's region.

#include "vector/core/kp_visual_object.h"

#include "forms/form.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "util/window_texts.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_scene_seams.h"
#include "vector/core/kp_script_binding.h"
#include "vector/core/kp_visual_object_internal.h"
#include "vector/graphics/kp_object_refs.h"

#include <algorithm>
#include <cmath>

using namespace kp_visual_detail;

namespace {

// The window of the host's owner: the owner when it is a form, else the form it lies on.
plat::Handle OwnerWindow(IplScene &scene) {
  // The result is an empty handle when no form is found or the form has no window.
  TComponent *owner = scene.GetOwner();
  auto *form = dynamic_cast<TCustomForm *>(owner);
  if (!form)
    if (auto *control = dynamic_cast<TControl *>(owner))
      form = GetParentForm(control);
  return form && form->Window() ? form->Window()->handle() : plat::Handle{};
}

} // namespace

// --- handler names -------------------------------------------------------------------------------

void TkpVisualObject::CallScriptMethod(const std::string &name, const Variant::Array &args,
                                       bool flag, Variant &result) {
  // Cleared before the checks, so a caller finds an empty result when no routine runs and not a
  // value left from an earlier call.
  result = Variant();
  if (name.empty())
    return;
  Guarded([&] {
    const TWeakRef<TkpVisualObject> self(this);
    // The command is passed on with its leading mark. Names without the mark go to the scripter
    // instead, and without a scripter nothing runs and the drag is left alone.
    if (name.front() == '!') {
      // A command: for the bound core, else as a text to the window of the host's owner.
      if (auto *core = dynamic_cast<IkpDataCore *>(Core()))
        core->DoCommand(this, Utf8ToWide(name));
      else if (IplScene *scene = Scene())
        SendTextToWindow(OwnerWindow(*scene), name);
    } else if (auto *runner = dynamic_cast<IkpScriptRunner *>(Scripter())) {
      runner->RunRoutine(name, args, result);
    } else {
      return;
    }
    // The routine may have freed this object, so the weak reference is asked before Scene() is
    // called on it.
    if (flag && self.Get())
      if (IplScene *scene = Scene())
        scene->EndWidgetDrag();
  });
}

// The result tells whether this object still exists, not whether a routine ran: no name gives
// true. Callers must stop using the object on false.
bool TkpVisualObject::RunHandler(TkpHandler which, Variant::Array args, bool flag) {
  const std::string &name = HandlerName(which);
  if (name.empty())
    return true;
  const TWeakRef<TkpVisualObject> self(this);
  const std::string routine = name;       // the routine may change the names
  // Callers list arguments in natural order, so sender, x, y becomes y, x, sender.
  std::reverse(args.begin(), args.end()); // the script host takes them last first
  Variant result;
  CallScriptMethod(routine, args, flag, result);
  return self.Get() != nullptr;
}

bool TkpVisualObject::RunPointHandler(TkpHandler which, TkpPoint &point, const WideString *text) {
  const std::string &name = HandlerName(which);
  if (name.empty())
    return true;
  const TWeakRef<TkpVisualObject> self(this);
  const std::string routine = name;
  // The routine's live view of the point lasts for the call only.
  auto reference = std::make_shared<TkpPointRef>(&point);
  // The plain wrapper serves when there is no script runner; a runner supplies its own form of the
  // same reference, so changes made by the routine reach the caller's point.
  Variant point_value{std::shared_ptr<TDispatchObject>(reference)};
  if (auto *runner = dynamic_cast<IkpScriptRunner *>(Scripter()))
    point_value = runner->VarFromPointRef(reference);
  Variant::Array args;
  args.push_back(point_value);
  if (text)
    args.emplace_back(*text);
  // These arguments are built last first already: point, text if given, then the sender. That is
  // the order RunHandler gets by reversing.
  args.push_back(ObjectToVariant(this));
  Variant result;
  CallScriptMethod(routine, args, true, result);
  // The script may keep the reference after the call, while the point may be a local variable of
  // the caller, so the link is cut here.
  reference->Detach();
  return self.Get() != nullptr;
}

bool TkpVisualObject::RunDropHandler(TkpHandler which, const TkpPoint &point,
                                     const WideString &text) {
  // The routine gets a copy, so what it changes in the point does not reach the caller.
  TkpPoint copy = point;
  return RunPointHandler(which, copy, &text);
}

bool TkpVisualObject::FireHandler(const TNotifyEvent &event, TkpHandler which) {
  return FireHandler(event, which, {ObjectToVariant(this)});
}

// --- the data-binding core -------------------------------------------------------------------

TComponent *TkpVisualObject::Core() const { return m_more ? m_more->core.Get() : nullptr; }

void TkpVisualObject::SetCore(TComponent *value) {
  // A component of another kind is ignored and the current binding stays. Null is different: it
  // unbinds the old core and stops there.
  auto *core = dynamic_cast<IkpDataCore *>(value);
  if (value && !core)
    return; // not a data-binding core
  if (auto *bound = dynamic_cast<IkpDataCore *>(Core()))
    Guarded([&] { bound->UnbindObject(this); }, this);
  // Forgotten even if unbinding failed, so the object does not keep pointing at the old core.
  if (m_more)
    m_more->core.Reset();
  if (!core)
    return;
  const TWeakRef<TkpVisualObject> self(this);
  Guarded([&] { core->BindObject(this); }, this);
  if (!self.Get())
    return;
  // Stored after BindObject and before RefreshObject, so Core() is null during binding and gives
  // the new core when the object is refreshed. Binding may free the object, hence the check above.
  MutableMore().core = TWeakRef<TComponent>(value);
  Guarded([&] { core->RefreshObject(this); }, this);
}

const WideString &TkpVisualObject::CoreFormat() const { return MoreValue(&More::core_format); }

void TkpVisualObject::SetCoreFormat(const WideString &value) {
  if (value == CoreFormat())
    return;
  MutableMore().core_format = value;
  // The bound core is asked to refresh the object so that the new format takes effect now; unbound
  // objects just keep the text.
  if (auto *core = dynamic_cast<IkpDataCore *>(Core()))
    Guarded([&] { core->RefreshObject(this); }, this);
}

const WideString &TkpVisualObject::HintFormat() const { return MoreValue(&More::hint_format); }

void TkpVisualObject::SetHintFormat(const WideString &value) {
  SetMoreValue(&More::hint_format, value);
}

void TkpVisualObject::SetChildrenCore(TComponent *core) {
  // Only widgets are bound and descended into.
  std::vector<TWeakRef<TkpVisualObject>> widgets;
  // Collected as weak references first, because binding a widget may change this child list or
  // free some of its members.
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); dynamic_cast<IkpControlBase *>(child))
      widgets.emplace_back(static_cast<TkpVisualObject *>(child));
  for (const auto &ref : widgets)
    if (TkpVisualObject *widget = ref.Get()) {
      widget->SetCore(core);
      // Asked again because SetCore may have freed the widget. A null core passes down the same
      // way and unbinds the subtree of widgets.
      if (TkpVisualObject *live = ref.Get())
        live->SetChildrenCore(core);
    }
}

TComponent *TkpVisualObject::Scripter() const { return m_more ? m_more->scripter.Get() : nullptr; }

void TkpVisualObject::SetScripter(TComponent *value) {
  // Clearing a scripter that was never set would create More for nothing.
  if (value || m_more)
    MutableMore().scripter = TWeakRef<TComponent>(value);
}

// --- lookups and regions ---------------------------------------------------------------------

const WideString &TkpVisualObject::FindTag() const { return MoreValue(&More::find_tag); }

void TkpVisualObject::SetFindTag(const WideString &value) { SetMoreValue(&More::find_tag, value); }

TkpVisualObject *TkpVisualObject::GetChildByFindTag(const WideString &tag) const {
  // Objects without a tag report an empty one, so an empty search would match the first untagged
  // child. The search covers direct children, hidden ones included, and the first match wins.
  if (tag.empty())
    return nullptr;
  for (int i = 0; i < ChildrenCount(); ++i)
    if (TkpObject *child = Children(i); child->IsVisual())
      if (auto *visual = static_cast<TkpVisualObject *>(child); visual->FindTag() == tag)
        return visual;
  return nullptr;
}

TkpRegionHandle TkpVisualObject::getShapeRGN() {
  const TkpPoint p = LocalToAbsolute({0, 0});
  // Fractions are cut toward zero, so -2.7 becomes -2. Values are held within a billion either
  // way, which fits an int, and NaN or infinity becomes 0, since converting those directly is
  // undefined.
  auto whole = [](float v) {
    return std::isfinite(v) ? static_cast<int>(std::clamp(std::trunc(v), -1.0e9f, 1.0e9f)) : 0;
  };
  auto region = std::make_unique<TkpRegion>();
  region->Rects.push_back({whole(p.X), whole(p.Y), whole(p.X + m_width), whole(p.Y + m_height)});
  return region;
}
