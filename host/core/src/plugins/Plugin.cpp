/*
 * Splits release strings into major and minor parts for the plugin accessors, and fills an
 * algorithm's members from its context.
 */
#include <vornis/Algorithm.h>
#include <vornis/Plugin.h>

namespace vornis {

namespace {
// "1.2.3" gives "1" and "2"; a release without a dot has minor "0".
std::string majorOf(const std::string& release) {
  // Without a dot, find() gives npos and the whole string is returned.
  return release.substr(0, release.find('.'));
}

std::string minorOf(const std::string& release) {
  std::size_t dot = release.find('.');
  if (dot == std::string::npos) return "0";
  std::size_t end = release.find('.', dot + 1);
  // In "1.2.3" the dots are at 1 and 3, so one character is taken from index 2; "1.2" has no
  // second dot and yields the rest.
  return release.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
}
}  // namespace

const char* hostRelease() {
  return VORNIS_RELEASE;
}

std::string Plugin::major() const {
  return majorOf(release());
}
std::string Plugin::minor() const {
  return minorOf(release());
}
std::string Plugin::vornisMajor() const {
  return majorOf(vornisRelease());
}
std::string Plugin::vornisMinor() const {
  return minorOf(vornisRelease());
}

Algorithm::Algorithm(const PluginContext* context) {
  // A null context, or one of another type, makes the cast null, and nothing is assigned.
  if (const auto* c = dynamic_cast<const AlgorithmContext*>(context)) {
    graph = c->graph;
    result = c->result;
    dataSet = c->dataSet;
    pluginProgress = c->pluginProgress;
  }
}

}  // namespace vornis
