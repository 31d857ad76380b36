#pragma once

// Keeps a key that is held down from doing a second thing. A key held on a button that asks
// a question (Return or Space on a delete button, Delete in a list) goes on repeating, and
// its repeats would answer that question, or, with no question asked, reach whatever takes
// the focus once the item has gone: spaces typed into a field, one renamer deleted after
// another.
//
// Marking a repeat as such cannot be left to Qt: on X11 it marks one only when, as the key
// goes up, it finds the key's next press already queued; when that press is a moment late,
// the repeat comes as an ordinary release and press, just like a quick real one. What the
// repeat keeps is its time: the server stamps its release and its press with the same
// millisecond, and a finger needs far longer to let a key go and press it again.
//
// One filter on the whole application sees every key event first, so it knows which keys
// are down and when each went up.
namespace HeldKeys {

// A press of a key that comes less than this after its release is that key's repeat.
inline constexpr int repeatGapMs = 30;

// Starts watching the keys, once for the application; later calls do nothing. Until then
// holdBack() cannot know what is down.
void install();

// Holds back every key (but Shift, Ctrl, Alt, Meta and the lock keys) that is down now,
// or was let go just now (the release that pressed a button): from here on none of its
// events reach any widget, nor a shortcut, until the key is pressed again for real. A
// real press is one that Qt does not mark as a repeat, that does not follow the key's
// release within repeatGapMs, and that does not come while the key is still down.
void holdBack();

} // namespace HeldKeys
