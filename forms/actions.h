#pragma once
// Actions: a command with its caption, check state, enabled state, hint and visibility in one
// component, shared by the controls and menu items linked to it. A link (TActionLink) connects
// one client to one action: it hears the action's changes and passes each new value to its
// client while the client still shows the action's value (IsEnabledLinked and the like). The
// action is held weakly: freeing it leaves its links with no action.

#include "rtl/component.h"
#include "rtl/enum_info.h"
#include "rtl/event.h"
#include "rtl/wide_string.h"

#include <vector>

class TActionLink;
class TActionList;
class TBasicActionLink;
class TControl;

TAMSEL_ENUM(THelpType, htKeyword, htContext);

// May change the hint shown for a linked client, or hide it (CanShow false).
using TActionHintEvent = TDelegate<void(WideString &HintStr, bool &CanShow)>;

class TBasicAction : public TComponent {
  TAMSEL_CLASS(TBasicAction, TComponent)
public:
  explicit TBasicAction(TComponent *owner);
  void BeforeDestruction() override;

  // OnExecute; false when it is not assigned.
  virtual bool Execute();
  // OnUpdate (the idle update of linked clients); false when it is not assigned.
  virtual bool Update();
  int ClientCount() const { return static_cast<int>(m_clients.size()); }

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

protected:
  // Tells every link that the action changed.
  virtual void Change();
  template <class F> void ForEachLink(F each);

private:
  friend class TBasicActionLink;
  std::vector<TBasicActionLink *> m_clients;
};

class TCustomAction : public TBasicAction {
  TAMSEL_CLASS(TCustomAction, TBasicAction)
public:
  using TBasicAction::TBasicAction;

  const WideString &Caption() const { return m_caption; }
  void SetCaption(const WideString &value);
  bool Checked() const { return m_checked; }
  void SetChecked(bool value);
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  const WideString &Hint() const { return m_hint; }
  void SetHint(const WideString &value);
  bool Visible() const { return m_visible; }
  void SetVisible(bool value);
  int32_t HelpContext() const { return m_help_context; }
  void SetHelpContext(int32_t value);
  const std::string &HelpKeyword() const { return m_help_keyword; }
  void SetHelpKeyword(const std::string &value);
  THelpType HelpType() const { return m_help_type; }
  void SetHelpType(THelpType value);
  // The picture of the action in its list's Images; -1 for none.
  int32_t ImageIndex() const { return m_image_index; }
  void SetImageIndex(int32_t value);
  bool Execute() override;

  // The action list the action belongs to (held weakly), null outside one. Setting it takes the
  // action out of its old list.
  TActionList *ActionList() const;
  void SetActionList(TActionList *value);
  void BeforeDestruction() override;
  // In a list, the action streams as the list's child; a stream being read gives it its list.
  bool HasParent() const override;
  TComponent *GetParentComponent() const override;
  void SetParentComponent(TComponent *parent) override;

  // OnHint's answer: whether the hint shows, HintStr as it may have changed it.
  bool DoHint(WideString &HintStr);
  TActionHintEvent OnHint;

private:
  // Each setter: unless Value is the same, tells every action link through Tell while its
  // client still shows the old value, then stores Value and reports the change.
  template <class T, class Arg>
  void StoreAndTell(T &field, const T &value, void (TActionLink::*tell)(Arg));

  friend class TActionList;
  // The list's image list changed: linked clients look at the action again.
  void ImagesChanged() { Change(); }

  WideString m_caption, m_hint;
  bool m_checked = false, m_enabled = true, m_visible = true;
  int32_t m_image_index = -1;
  TObjectId m_action_list = 0;
  int32_t m_help_context = 0;
  std::string m_help_keyword;
  THelpType m_help_type = htKeyword;
};

class TAction : public TCustomAction {
  TAMSEL_CLASS(TAction, TCustomAction)
public:
  using TCustomAction::TCustomAction;
};

class TBasicActionLink : public TObject {
  TAMSEL_CLASS(TBasicActionLink, TObject)
public:
  TBasicActionLink() = default;
  void BeforeDestruction() override;

  TBasicAction *Action() const;
  virtual void SetAction(TBasicAction *value);
  // The action's Execute; false without an action.
  virtual bool Execute(TComponent *component = nullptr);
  virtual bool Update();
  // Fired with the action as Sender when the action changed.
  TNotifyEvent OnChange;

protected:
  virtual void Change();

private:
  friend class TBasicAction;
  TObjectId m_action = 0;
};

class TActionLink : public TBasicActionLink {
  TAMSEL_CLASS(TActionLink, TBasicActionLink)
public:
  // Whether the client follows the action's value of each kind; here: the action is a
  // TCustomAction. Clients add that their value still equals the action's.
  virtual bool IsCaptionLinked() const;
  virtual bool IsCheckedLinked() const;
  virtual bool IsEnabledLinked() const;
  virtual bool IsHintLinked() const;
  virtual bool IsVisibleLinked() const;
  virtual bool IsOnExecuteLinked() const;
  virtual bool IsHelpLinked() const;
  // The action's new values, passed on to the client; nothing here.
  virtual void SetCaption(const WideString &) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetHint(const WideString &) {}
  virtual void SetVisible(bool) {}
  virtual void SetOnExecute(const TNotifyEvent &) {}
  virtual void SetHelpContext(int32_t) {}
  virtual void SetHelpKeyword(const std::string &) {}
  virtual void SetHelpType(THelpType) {}
  virtual void SetImageIndex(int32_t) {}
  // Lets the action rewrite the client's hint; true when it may show.
  virtual bool DoShowHint(WideString &HintStr);

protected:
  TCustomAction *CustomAction() const;
};

// The link of a control: enabled state, hint, visibility and the click follow the action.
class TControlActionLink : public TActionLink {
  TAMSEL_CLASS(TControlActionLink, TActionLink)
public:
  explicit TControlActionLink(TControl *client);
  TControl *Client() const;
  bool IsEnabledLinked() const override;
  bool IsHintLinked() const override;
  bool IsVisibleLinked() const override;
  bool IsOnExecuteLinked() const override;
  void SetEnabled(bool value) override;
  void SetHint(const WideString &value) override;
  void SetVisible(bool value) override;
  void SetOnExecute(const TNotifyEvent &value) override;

private:
  TObjectId m_client = 0;
};
