#pragma once

// One node of a callback list: a bound function called with two parameters.
template <typename R, typename P1, typename P2>
class CallbackFunction
{
public:
    virtual ~CallbackFunction() = default;
    virtual R func(P1 p1, P2 p2) = 0;

    CallbackFunction* next = nullptr;
    CallbackFunction* prev = nullptr;
    int id = 0;
};

// Binds an object and a member function of one argument. The first
// parameter is converted to that argument; the second and the member's
// result are ignored, and the node answers 0.
template <typename R, typename A, typename T>
class ConcreteCallbackFunction_1 : public CallbackFunction<int, const void*, const void*>
{
public:
    ConcreteCallbackFunction_1(T* object, R (T::*member)(A)) : c(object), slot(member) {}

    int func(const void* p1, const void*) override
    {
        (c->*slot)(static_cast<A>(p1));
        return 0;
    }

private:
    T* c;
    R (T::*slot)(A);
};

// A new heap node binding cc and fn; hand it to Callback::connectCallback.
template <typename R, typename A, typename T>
ConcreteCallbackFunction_1<R, A, T>* MakeCallback(T* cc, R (T::*fn)(A))
{
    return new ConcreteCallbackFunction_1<R, A, T>(cc, fn);
}
