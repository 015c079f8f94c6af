#include "BrevantTestSupport.h"

#include <vornis/GlMainWidget.h>
#include <vornis/StringProperty.h>

namespace vornis {

QApplication& testApplication() {
  static int argc = 1;
  static char name[] = "brevant-test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

TestTree makeTree(const std::vector<int>& parents, const std::vector<std::string>& labels) {
  TestTree tree;
  tree.graph.reset(newGraph());
  auto* label = tree.graph->getProperty<StringProperty>("viewLabel");
  for (std::size_t i = 0; i < parents.size(); ++i) {
    tree.nodes.push_back(tree.graph->addNode());
    label->setNodeValue(tree.nodes.back(), i < labels.size() ? labels[i] : "n" + std::to_string(i));
  }
  for (std::size_t i = 0; i < parents.size(); ++i)
    if (parents[i] >= 0) tree.graph->addEdge(tree.nodes[parents[i]], tree.nodes[i]);
  return tree;
}

NavigatorFixture::NavigatorFixture(Graph* graph, int width, int height) {
  testApplication();
  coravel = std::make_unique<CoravelView>();
  coravel->setGraph(graph);
  navigator = std::make_unique<BrevantInteractor>(nullptr);
  navigator->construct();
  coravel->setInteractor(navigator.get());
  widget().resize(width, height);
  widget().show();
  QApplication::processEvents();
}

NavigatorFixture::~NavigatorFixture() {
  if (coravel) coravel->setInteractor(nullptr);
  coravel.reset();
  navigator.reset();
}

GlMainWidget& NavigatorFixture::widget() {
  return *coravel->getGlMainWidget();
}

Brevant& NavigatorFixture::brevant() {
  return *qobject_cast<Brevant*>(navigator->components().at(1));
}

void NavigatorFixture::destroyView() {
  coravel.reset();
}

}  // namespace vornis
