// The primitive shapes' observer.
#include "draw/primitive_observer.h"

namespace {
// One unowned pointer holds the observer; setting it returns the displaced one, so a caller can
// chain to it or restore it.
PrimitiveObserver* currentObserver = nullptr;
}

PrimitiveObserver* setPrimitiveObserver(PrimitiveObserver* observer) {
    PrimitiveObserver* previous = currentObserver;
    currentObserver = observer;
    return previous;
}

PrimitiveObserver* primitiveObserver() { return currentObserver; }
