#pragma once

// What a key of the picture carries, at a glance: each kind has its own badge.
// MacroOlder: a macro whose group was edited after the key was written.
enum class KeyMark { None, Macro, Chord, Remap, Media, Unknown, MacroOlder };
