#pragma once
#include <QString>
#include <string>

// What a screen reader says for a key of the picture: its printed legend in words where the
// legend is a symbol or a short form ("~" is "Tilde", "App" the key printed "Menu", "Pad +"
// "Keypad plus"), in the user's language.
QString SpokenKeyName(const std::string& legend);
