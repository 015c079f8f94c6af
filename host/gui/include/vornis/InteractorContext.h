#pragma once
#include <vornis/PluginContext.h>

namespace vornis {

class View;

/// What the host hands to an interactor it creates: the view it is meant
/// for, if known. Interactors must also accept a null context.
class InteractorContext : public PluginContext {
 public:
  explicit InteractorContext(View* view = nullptr) : view(view) {}
  View* view;
};

}  // namespace vornis
