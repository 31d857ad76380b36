#pragma once

class QWidget;

// The one rule for the mouse wheel over a control that holds a value (a pop-up picker, a
// number field, a slider, a tab bar): the wheel changes the value only once the user has
// given the control the keyboard focus, by clicking it or tabbing to it. Over any other
// such control the wheel goes on to what holds it, so that a long column of controls
// scrolls under the pointer instead of stopping at the first picker and changing it.
//
// The rule is kept by one filter on the whole application: every control of the window,
// its editor and its sheets follows it without being told. Such controls no longer take
// the focus from the wheel itself (that would let the very notch that arrives change
// them); a click or Tab still gives it.
namespace WheelGuard {

// Puts the rule in force for the application; later calls do nothing.
void install();

// Whether the wheel steps the value of this widget when it reaches it.
bool stepsValue(const QWidget *widget);

} // namespace WheelGuard
