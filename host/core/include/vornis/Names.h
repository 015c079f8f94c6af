#pragma once

/// The names that the host, its views and the plugins share: properties a
/// view reads and fills, scene parts, view and plugin kinds, the host's
/// algorithms and their parameters. Files, scripts and plugins built
/// against another build of the host rely on these texts, so they never
/// change; code writes the constant, not the text.
namespace vornis::names {

// Node and edge properties that the views draw from. A view fills those
// that are missing (CoravelView); a graph renderer reads them through its
// GlGraphInputData.
inline constexpr char VIEW_LABEL[] = "viewLabel";               ///< StringProperty
inline constexpr char VIEW_LAYOUT[] = "viewLayout";             ///< LayoutProperty
inline constexpr char VIEW_SIZE[] = "viewSize";                 ///< SizeProperty
inline constexpr char VIEW_ROTATION[] = "viewRotation";         ///< DoubleProperty, degrees
inline constexpr char VIEW_COLOR[] = "viewColor";               ///< ColorProperty
inline constexpr char VIEW_BORDER_COLOR[] = "viewBorderColor";  ///< ColorProperty
/// StringProperty: the texts an interactor shows for the nodes it presents
/// (the navigator: the children of the central node), "" elsewhere.
inline constexpr char VIEW_LABEL_POLYGON[] = "viewLabelPolygon";
/// BooleanProperty: true on the group nodes ("K others") of a display tree.
inline constexpr char VIEW_GROUP[] = "viewGroup";
/// BooleanProperty: true on the inner nodes whose "viewLabel" is the name of
/// their clade ("Homo … Pan, 12 tips"), shown for a node the data left
/// unnamed (CladeNames); their own label is empty.
inline constexpr char VIEW_CLADE_NAME[] = "viewCladeName";

// Node properties filled by the level algorithms (DoubleProperty).
inline constexpr char DEPTH[] = "Depth";         ///< levels below a node (0 for a leaf)
inline constexpr char DAG_LEVEL[] = "DagLevel";  ///< distance from the root (0 at the root)

// The scene: the layer every view draws in and the entity of the view's
// own graph in it.
inline constexpr char MAIN_LAYER[] = "Main";
inline constexpr char GRAPH_ENTITY[] = "graph";

/// The hierarchy view's name, which interactors test in isCompatible.
inline constexpr char CORAVEL_VIEW[] = "Coravel";

// Plugin categories (Plugin::category, PluginLister::availablePlugins).
inline constexpr char ALGORITHM_CATEGORY[] = "Algorithm";
inline constexpr char INTERACTOR_CATEGORY[] = "Interactor";

// The host's algorithms (Graph::applyPropertyAlgorithm).
inline constexpr char DEPTH_ALGORITHM[] = "Depth";
inline constexpr char DAG_LEVEL_ALGORITHM[] = "Dag Level";
inline constexpr char REACHABLE_SUB_GRAPH_ALGORITHM[] = "Reachable Sub-Graph";
// Parameters of REACHABLE_SUB_GRAPH_ALGORITHM, in its DataSet.
inline constexpr char DISTANCE_PARAMETER[] = "distance";             ///< unsigned int
inline constexpr char DIRECTION_PARAMETER[] = "direction";           ///< int: 0 out, 1 in, 2 both
inline constexpr char STARTING_NODES_PARAMETER[] = "startingnodes";  ///< BooleanProperty*

/// Graph attribute (Graph*) that the navigator stores on the neighbourhood
/// graph it shows: the view's graph.
inline constexpr char INTERACTOR_GRAPH_ATTRIBUTE[] = "interactor graph";

}  // namespace vornis::names
