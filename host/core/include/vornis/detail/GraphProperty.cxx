// Implementation detail of the public headers, not API: may change in any release.
// Template members of Graph that need the property classes.
#pragma once
#include <vornis/PropertyInterface.h>

namespace vornis {

template <typename PropertyType>
PropertyType* Graph::getProperty(const std::string& name) {
  if (existProperty(name)) return dynamic_cast<PropertyType*>(getProperty(name));
  return getLocalProperty<PropertyType>(name);
}

template <typename PropertyType>
PropertyType* Graph::getLocalProperty(const std::string& name) {
  if (existLocalProperty(name)) return dynamic_cast<PropertyType*>(getProperty(name));
  auto* prop = new PropertyType(this, name);
  addLocalProperty(name, prop);
  return prop;
}

}  // namespace vornis
