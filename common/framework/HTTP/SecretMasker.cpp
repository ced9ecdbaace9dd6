/*
 * Replaces the values that follow chosen names in a text that arrives in pieces, keeping its state
 * between Feed calls so that a name or value split across pieces is still caught. Feed passes each
 * byte to the state reached so far. In plain text, FeedText follows every name that could be
 * matching, and a "=" after a fully matched name, with only spaces between, opens a value. A plain
 * value becomes one Mask up to a separator, while a quoted value keeps its quotes around one Mask.
 */
#include "common/framework/HTTP/SecretMasker.h"

const std::string SecretMasker::Mask = "**********";

namespace
{
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool endsPlainValue(char c)
{
    return c == '&' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
}

SecretMasker::SecretMasker(const std::vector<std::string>& names)
{
    // A name with a blank or "=" could overlap the spaces or the "=" that
    // follow another name, and then an earlier piece could not be final.
    for (const std::string& name : names)
        if (!name.empty() && name.find_first_of(" =") == std::string::npos)
            m_names.push_back(name);
}

// The output is seldom the input's length, because a value of any length becomes the ten-byte
// Mask.
std::string SecretMasker::Feed(const char* data, std::size_t size)
{
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < size; ++i)
    {
        const char c = data[i];
        switch (m_state)
        {
        case State::Text:
            FeedText(c, out);
            break;
        case State::BeforeValue:
            if (c == ' ')
            {
                out += c;
            }
            else if (c == '"' || c == '\'')
            {
                out += c;
                m_quote = c;
                m_valueMasked = false;
                m_state = State::QuotedValue;
            }
            else if (endsPlainValue(c))
            {
                // An empty value: the byte belongs to the text again.
                m_state = State::Text;
                FeedText(c, out);
            }
            else
            {
                out += Mask;
                m_state = State::PlainValue;
                m_afterWordByte = isWordByte(c);
            }
            break;
        case State::QuotedValue:
            if (c == m_quote)
            {
                out += c;
                m_state = State::Text;
                m_afterWordByte = false;
            }
            else if (!m_valueMasked)
            {
                out += Mask;
                m_valueMasked = true;
            }
            break;
        case State::PlainValue:
            if (endsPlainValue(c))
            {
                m_state = State::Text;
                FeedText(c, out);
            }
            else
            {
                m_afterWordByte = isWordByte(c);
            }
            break;
        }
    }
    return out;
}

void SecretMasker::FeedText(char c, std::string& out)
{
    out += c;
    if (c == '=')
    {
        // For example, with the name password, the text "password = x" keeps the candidate through
        // the space, finds it complete at "=", and ends as "password = **********".
        for (const Candidate& candidate : m_candidates)
        {
            if (candidate.matched == m_names[candidate.name].size())
            {
                m_candidates.clear();
                m_state = State::BeforeValue;
                m_afterWordByte = false;
                return;
            }
        }
    }

    m_next.clear();
    for (const Candidate& candidate : m_candidates)
    {
        const std::string& name = m_names[candidate.name];
        if (candidate.matched == name.size())
        {
            if (c == ' ')
                m_next.push_back(candidate);
        }
        else if (name[candidate.matched] == c)
        {
            m_next.push_back({candidate.name, candidate.matched + 1});
        }
    }
    m_candidates.swap(m_next);
    StartCandidates(c);
    m_afterWordByte = isWordByte(c);
}

void SecretMasker::StartCandidates(char c)
{
    // A name starts only after a byte that is not a letter, digit or underscore, so "xpassword="
    // is left as it is.
    if (m_afterWordByte)
        return;
    for (std::size_t n = 0; n < m_names.size(); ++n)
        if (m_names[n][0] == c)
            m_candidates.push_back({n, 1});
}
