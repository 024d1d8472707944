#pragma once
// TkpControl: a visual object that does not draw itself but takes its look from a style: a small
// tree of scene objects found by name (Resource) or by class name, cloned and held as the
// control's first child. The copy and its parts are locked style parts: never streamed, and the
// decorative ones never hit. Parts that are controls themselves keep working as controls.
//
// Lookup order (CloneStyleTemplate):
//   1. With a Resource: the scene's style container, the built-in style when it is loaded
//      already, then the newest stored live object with that ResourceName, skipping this control
//      and its ancestors (cloning one of them would copy the control into its own style).
//   2. The built-in style is loaded; the scene's style container by Resource, then by class
//      name ("TkpButton" gives "buttonstyle", ignoring case).
//   3. The built-in style by Resource, by class name, then by the parent class's name.
// A control whose Resource equals its own ResourceName (a style part naming itself) gets none.
//
// The style is applied at the first paint, focus, explicit ApplyResource, or Resource change
// outside loading; UpdateResource (the scene's style container changed) frees the copy and
// clones a new one.

#include "forms/actions.h"
#include "rtl/enum_info.h"
#include "vector/core/kp_visual_object.h"

#include <memory>
#include <string>
#include <vector>

class TkpControl;

// The link between a control and an action of the forms layer: each new value of the action
// reaches the control while the control still shows the action's old value.
class TkpControlActionLink : public TActionLink {
  TAMSEL_CLASS(TkpControlActionLink, TActionLink)
public:
  explicit TkpControlActionLink(TkpControl *client = nullptr);
  TkpControl *Client() const { return m_client.Get(); }
  // The client must be a TkpControl; anything else leaves the link without one.
  void AssignClient(TObject *client);

  bool DoShowHint(WideString &HintStr) override;
  bool IsCaptionLinked() const override;
  bool IsEnabledLinked() const override;
  bool IsHintLinked() const override;
  bool IsVisibleLinked() const override;
  bool IsOnExecuteLinked() const override;
  bool IsHelpLinked() const override;
  void SetCaption(const WideString &value) override;
  void SetEnabled(bool value) override;
  void SetHint(const WideString &value) override;
  void SetVisible(bool value) override;
  void SetOnExecute(const TNotifyEvent &value) override;
  void SetHelpContext(int32_t value) override;
  void SetHelpKeyword(const std::string &value) override;
  void SetHelpType(THelpType value) override;

private:
  TWeakRef<TkpControl> m_client;
};

class TkpControl : public TkpVisualObject {
  TAMSEL_CLASS(TkpControl, TkpVisualObject)
public:
  explicit TkpControl(TComponent *owner);
  ~TkpControl() override;
  // Frees the action link and detaches the bound controls, then the visual object's teardown.
  void BeforeDestruction() override;
  // Takes the focus when the scene names this control its active control.
  void Loaded() override;

  // --- style -------------------------------------------------------------------------------
  const std::string &Resource() const { return m_resource; }
  // Stores the name and re-applies unless loading or inside BeginUpdate.
  void SetResource(const std::string &value);
  TkpVisualObject *StyleObject() const { return m_style_object.Get(); }
  bool NeedStyle() const { return m_need_style; }
  // Clones the template (when NeedStyle) and makes it the first child, replacing the old copy.
  void ApplyResource() override;
  void BeforePaint() override;
  void EnterFocus() override;
  // The children first, then the style again, at once. Nothing while loading or freeing.
  void UpdateResource() override;
  // Inside the style copy first, then among the control's own children.
  TkpObject *FindResource(std::string_view name) override;
  // A fresh copy of the template the lookup order gives, owned by this control; null when none.
  TkpVisualObject *CloneStyleTemplate();
  // After a copy was applied: the focus triggers, the translated hint.
  virtual void ApplyStyle();
  // Before the old copy is freed: controls drop references to its parts here.
  virtual void FreeStyle() {}

  // --- data binding between controls --------------------------------------------------------
  // The control whose data this one shows; held weakly, so it reads null once freed.
  TkpControl *BindingSource() const { return m_binding_source.Get(); }
  void SetBindingSource(TkpControl *value);
  void AddBoundControl(TkpControl *control);
  void RemoveBoundControl(TkpControl *control);
  // Gives every bound control this control's data (GetData, then their SetData).
  void UpdateBoundControls();
  // The live bound controls, in the order they were bound.
  std::vector<TkpControl *> BoundControls() const;
  bool AutoTranslate() const { return m_auto_translate; }
  void SetAutoTranslate(bool value) { m_auto_translate = value; }

  // --- tab order ---------------------------------------------------------------------------
  // The position in the visual parent's tab-order list, -1 outside one.
  int TabOrder() const;
  // While loading: kept for the parent to order after loading; else the control moves within
  // the parent's list to Value clamped to the list.
  void SetTabOrder(int value);

  // --- action ------------------------------------------------------------------------------
  TBasicAction *Action() const { return GetAction(); }
  // Null frees the link; otherwise the control follows the action from now on.
  void SetAction(TBasicAction *value);
  virtual TBasicAction *GetAction() const;
  // Takes the values of a TCustomAction Sender; with CheckDefaults only those the control
  // still has at their defaults.
  virtual void ActionChange(TObject *sender, bool check_defaults);
  // The link's Update.
  virtual void InitiateAction();
  TkpControlActionLink *ActionLink() const { return m_action_link.get(); }

  // --- help --------------------------------------------------------------------------------
  THelpType HelpType() const { return m_help_type; }
  void SetHelpType(THelpType value) { m_help_type = value; }
  const std::string &HelpKeyword() const { return m_help_keyword; }
  void SetHelpKeyword(const std::string &value);
  int32_t HelpContext() const { return m_help_context; }
  void SetHelpContext(int32_t value);

protected:
  // Stores the name and marks the style for re-application, applying nothing now: a constructor
  // of a derived class names its style so that the copy, made at the first paint, passes through
  // its own ApplyStyle.
  void StoreResource(const std::string &value) {
    m_resource = value;
    m_need_style = true;
  }

private:
  void LinkChanged(TObject *sender);
  bool HelpStored() const;

  TWeakRef<TkpVisualObject> m_style_object;
  TWeakRef<TkpControl> m_binding_source;
  std::unique_ptr<std::vector<TWeakRef<TkpControl>>> m_bound; // on first use
  TOwned<TkpControlActionLink> m_action_link;
  std::string m_resource;
  std::string m_help_keyword;
  int32_t m_help_context = 0;
  THelpType m_help_type = htContext;
  bool m_need_style = true;
  bool m_auto_translate = false;
};
