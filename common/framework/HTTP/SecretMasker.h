#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Masks the values of secret names in a text that arrives in pieces.
//
// A value is what follows a name that no letter, digit or "_" precedes, then
// optional spaces, "=", optional spaces: a quoted value up to the same quote,
// any other up to "&", ";", a blank, a tab or a line break, or to the end.
// Every non-empty value reads "**********"; the rest is copied unchanged.
//
// Feeding a text in any number of pieces gives, piece by piece, exactly the
// masked whole cut at the same places: a value is masked as soon as its first
// byte arrives and nothing already given out is ever taken back, so no byte of
// a secret shows however the text is cut. Each byte is looked at once.
//
// Names compare exactly, case included. A name that is empty or holds a blank
// or "=" can never be followed by its value and is ignored.
// One object serves one text on one thread.
class SecretMasker
{
public:
    static const std::string Mask;

    explicit SecretMasker(const std::vector<std::string>& names);

    // The masked form of the next piece of the text.
    std::string Feed(const char* data, std::size_t size);
    std::string Feed(const std::string& piece) { return Feed(piece.data(), piece.size()); }

private:
    enum class State
    {
        Text,         // outside any value, looking for names
        BeforeValue,  // after "=" and its spaces
        QuotedValue,  // inside a quoted value
        PlainValue    // inside an unquoted value
    };

    void FeedText(char c, std::string& out);
    void StartCandidates(char c);

    std::vector<std::string> m_names;
    // Names being matched in the text: which name and how many of its bytes
    // have matched; a complete one waits for its "=" past optional spaces.
    struct Candidate
    {
        std::size_t name;
        std::size_t matched;
    };
    std::vector<Candidate> m_candidates;
    std::vector<Candidate> m_next;
    State m_state = State::Text;
    char m_quote = 0;
    bool m_valueMasked = false;
    bool m_afterWordByte = false;
};
