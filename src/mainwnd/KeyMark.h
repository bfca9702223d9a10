#pragma once

// What a key of the picture carries, at a glance: each kind has its own badge.
enum class KeyMark { None, Macro, Chord, Remap, Media, Unknown };
