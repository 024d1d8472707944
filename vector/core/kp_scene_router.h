#pragma once
// The input every host of 2D objects gives them, routed once: the scene window, the offscreen
// host and the 3D engine's object layers each hold one TkpSceneHostState and one TkpSceneRouter
// and feed the router their mouse and key input in scene points. The router owns what the
// objects see: hit tests over the roots, the press (focus by the object, size grips, automatic
// drags, the host's window drag), hover enter and leave, moves and releases to the captured
// object, the wheel's walk up the tree, dialog keys offered to the root first, Esc to a modal
// owner form, Tab and Shift+Tab among the focusable objects, and the characters of the editing
// shortcuts. What is the host's own stays with it: window focus, snapping, moving and resizing
// the window, cursors, hints, drops and presentation.
//
// Every operation guards its dispatch: a failure inside an object is reported through
// rtl/failure.h (with the host as sender) and ends that one operation. A handler may free the
// object it runs on, other objects or the host itself; the router checks what it still holds after
// every call and stops when the host is gone (the operation then answers "stopped"). UI thread
// only.

#include "forms/forms_types.h"
#include "rtl/object.h"
#include "vector/graphics/kp_types.h"

#include <vector>

class IplScene;
class TComponent;
class TkpObject;
class TkpResources;
class TkpVisualObject;

// What every host keeps for its objects. The weak references count only while their object is
// in the host's tree (TkpSceneRouter's Captured, Focused and Hovered say so).
struct TkpSceneHostState {
  std::vector<TkpObject *> roots; // drawn first to last; hit-tested last to first
  std::vector<TkpRect> updates;   // the dirty list
  std::vector<TkpRect> pending;   // asked for while a draw pass runs: the next pass's
  TkpResources *style = nullptr;  // the style container; null for the built-in style
  TWeakRef<TkpObject> captured, focused, hovered;
  bool drawing = false;
  bool disable_update = false;
  bool disable_animation = false;
  bool design_time = false;
  bool animated_caret = true;

  TkpObject *Root() const { return roots.empty() ? nullptr : roots.front(); }
  // Dirty rectangle Index; any index outside the list gives an empty rectangle.
  TkpRect UpdateRect(int index) const;
};

// What a press did, for the host's own follow-up.
enum class TkpPressed {
  Stopped, // failed, or the host went away
  Nothing, // no object there (the host's window drag was asked for when allowed)
  Grip,    // a size grip: the host's window resize was asked for
  Object,  // the object there got it
};

// Where a release went.
enum class TkpReleased { Stopped, Nothing, Object, Captured };

// The object a move goes to: the one holding the capture, else the one under the point.
struct TkpMoveTarget {
  TkpVisualObject *object = nullptr;
  bool captured = false;
};

class TkpSceneRouter {
public:
  TkpSceneRouter(IplScene &scene, TkpSceneHostState &state) : m_scene(scene), m_state(state) {}
  TkpSceneRouter(const TkpSceneRouter &) = delete;
  TkpSceneRouter &operator=(const TkpSceneRouter &) = delete;

  // --- the objects the host holds across time ------------------------------------------------
  // Alive and in this host's tree, else null.
  TkpObject *Captured() const { return Hosted(m_state.captured); }
  TkpObject *Focused() const { return Hosted(m_state.focused); }
  TkpObject *Hovered() const { return Hosted(m_state.hovered); }
  // Nothing when Object is focused already; else the old one hears KillFocus, then Object
  // (unless that freed it) becomes focused and hears EnterFocus. Null removes the focus.
  void SetFocused(TkpObject *object);
  // A component that goes away is captured, focused or hovered no more.
  void Forget(TComponent *component);

  // --- the mouse, at scene points --------------------------------------------------------------
  // The top-most visual object at a point: the roots last first; a root that is not visual ends
  // the search, an invisible one is skipped (outside the design state).
  TkpVisualObject *ObjectAt(const TkpPoint &at) const;
  // A press at At. No object there: a left press asks the host to drag its window when
  // AllowDrag. A size grip: the host is asked to resize its window. Otherwise the object's
  // MouseDown, then its automatic drag, or the host's window drag for a left press when both the
  // object and the host allow it.
  TkpPressed Press(TMouseButton button, TShiftState shift, const TkpPoint &at, bool allow_drag);
  TkpMoveTarget MoveTarget(const TkpPoint &at) const;
  // A move at At to Target (found by MoveTarget, before the host read what it needs of it): the
  // captured object gets it and hover stays; otherwise hover follows (leave, then enter) and
  // the object gets the move. False when the operation stopped.
  bool Move(TShiftState shift, const TkpPoint &at, const TkpMoveTarget &target);
  bool Move(TShiftState shift, const TkpPoint &at) { return Move(shift, at, MoveTarget(at)); }
  // A release at At to the captured object, else to the object there, with ClickAllowed as its
  // click permission for this release only.
  TkpReleased Release(TMouseButton button, TShiftState shift, const TkpPoint &at,
                      bool click_allowed);
  // A wheel turn: to the captured object, else to the object at At and up its visual ancestors
  // until one sets Handled. Returns Handled.
  bool Wheel(TShiftState shift, int wheel_delta, const TkpPoint &at, bool handled);
  // The hovered object leaves and is forgotten.
  void Leave();

  // --- keys -------------------------------------------------------------------------------------
  // Esc, Enter, the arrows, Home, End and the numeric pad's plus and minus go to the root's
  // DialogKey first (set to 0 there, they go no further); Esc then closes the first modal form
  // up the host's owner chain with the cancel result; Tab (Shift+Tab backwards) moves the focus
  // to the next focusable object, wrapping and skipping hidden and disabled ones; any other key
  // goes to the focused object.
  void KeyDown(uint16_t key, char16_t key_char, TShiftState shift);
  // To the focused object.
  void KeyUp(uint16_t key, char16_t key_char, TShiftState shift);
  // A typed character: the control characters of Ctrl+A, C, V, X and Z reach the focused object
  // as their letters, as a key-down and a key-up with key code 0; Enter reaches objects as a key
  // only; any other character is a key-down with key code 0.
  void KeyPress(char16_t key_char, TShiftState shift);

  // The keys KeyDown offers the root first.
  static bool IsDialogKey(uint16_t key);
  // Escape to the open popups of this scene, newest first, until one consumes it.
  void EscapeToOpenPopups(uint16_t &key, TShiftState shift);

private:
  TkpObject *Hosted(const TWeakRef<TkpObject> &ref) const;
  TComponent *HostComponent() const;
  void SetHovered(TkpVisualObject *object);
  void MoveFocusByTab(bool forward);

  IplScene &m_scene;
  TkpSceneHostState &m_state;
};
