/*
 * Forwards connecting, disconnecting and calling to one owned node list, whose ids start at 1.
 */
#include "common/framework/callback/Callback.h"

int Callback::connectCallback(CallbackFunction<int, const void*, const void*>* node)
{
    return callbackObject.setFunc(node);
}

int Callback::disconnectCallback(int id)
{
    return callbackObject.remove(id);
}

// Same result as callback.
int Callback::operator()(const void* p1, const void* p2) const
{
    return callbackObject.callback(p1, p2);
}

int Callback::callback(const void* p1, const void* p2) const
{
    return callbackObject.callback(p1, p2);
}
