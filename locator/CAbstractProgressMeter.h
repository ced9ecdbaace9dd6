#pragma once

class CAbstractProgressCallback;
class wxWindow;

// A progress display for a search that does not wait, implemented outside
// this program. All calls come on the user-interface thread.
class CAbstractProgressMeter
{
public:
    // Set by the locate step before Start: the meter may end the search
    // through it.
    CAbstractProgressCallback* m_progressCallback = nullptr;

    virtual ~CAbstractProgressMeter() = default;
    virtual void Start(wxWindow* parent) = 0;
    virtual void Finish() = 0;
    virtual void SetMessage(const char* text) = 0;
    virtual void SetRange(int minimum, int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void Pulse() = 0;
};
