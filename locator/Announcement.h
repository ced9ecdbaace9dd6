#pragma once

// What one server announcement says. Servers send one of three text shapes
// to UDP port 1234; each is read exactly as sscanf reads it with its format.
struct Announcement
{
    char hostName[256]; // "legacy" when the shape has no host name
    char cpu[256];      // empty when not announced
    long status;        // -1 when no status could be read

    // Reads a NUL-terminated text. False when it is no announcement: its
    // time is missing or 0, or the address it announces is 0.0.0.0.
    static bool Read(const char* text, Announcement& out);
};
