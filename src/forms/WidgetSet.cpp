#include "WidgetSet.h"

#include "Dispatch.h"

namespace forms {

WidgetSet& Ws() { return BackendWidgetSet(); }

void Post(std::function<void()> task) {
  Ws().PostTask([task = std::move(task)] { Dispatch(task); });
}

}  // namespace forms
