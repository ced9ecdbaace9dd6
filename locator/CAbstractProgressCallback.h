#pragma once

// What a progress display calls to end the search it follows.
class CAbstractProgressCallback
{
public:
    virtual ~CAbstractProgressCallback() = default;

    // Ends the search; with bWait, returns only once its listener has ended.
    virtual void Done(bool bWait) = 0;

protected:
    CAbstractProgressCallback() = default;
};
