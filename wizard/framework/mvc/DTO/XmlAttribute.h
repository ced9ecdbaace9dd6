#pragma once

#include <string>

// A value made safe for a double-quoted XML attribute. Besides the four
// markup characters, tab, carriage return and line feed become character
// references: a parser would otherwise read each of them as a blank, and a
// password holding one would reach the server changed.
std::string EscapeXmlAttribute(const std::string& value);
