/*
 * Finds units that use each other by treating the written units as a graph, with an edge from a
 * unit to each written unit it uses. FindUnitLoops builds the edges, has the graph split into
 * strongly connected components and keeps those of two or more. Nodes are positions in the list of
 * units, so sorting numbers restores the written order.
 */
#include "app/UnitLoops.h"

#include <algorithm>
#include <unordered_map>

#include "base/Text.h"

namespace brastok {

namespace {

// The strongly connected components of a graph given as adjacency lists (Tarjan's algorithm, with an
// explicit stack so that a long chain of units cannot exhaust the call stack).
std::vector<std::vector<size_t>> StronglyConnectedComponents(const std::vector<std::vector<size_t>>& edges) {
  const size_t n = edges.size();
  constexpr size_t kUnvisited = static_cast<size_t>(-1);
  std::vector<size_t> index(n, kUnvisited), lowLink(n, 0);
  std::vector<bool> onStack(n, false);
  std::vector<size_t> stack;
  std::vector<std::vector<size_t>> components;
  // Stands for one suspended recursive call: the node and the edge to resume at.
  struct Frame {
    size_t node;
    size_t nextEdge;
  };
  std::vector<Frame> calls;
  size_t counter = 0;
  for (size_t root = 0; root < n; ++root) {
    if (index[root] != kUnvisited) continue;
    calls.push_back({root, 0});
    index[root] = lowLink[root] = counter++;
    stack.push_back(root);
    onStack[root] = true;
    while (!calls.empty()) {
      Frame& frame = calls.back();
      const size_t v = frame.node;
      if (frame.nextEdge < edges[v].size()) {
        const size_t w = edges[v][frame.nextEdge++];
        if (index[w] == kUnvisited) {
          index[w] = lowLink[w] = counter++;
          stack.push_back(w);
          onStack[w] = true;
          calls.push_back({w, 0});  // `frame` is not used after this
        } else if (onStack[w]) {
          // Only nodes still on the stack count; one already popped belongs to a finished
          // component and must not lower this value.
          lowLink[v] = std::min(lowLink[v], index[w]);
        }
        continue;
      }
      // No node reached from v leads back before it, so v and everything above it on the stack
      // form one component.
      if (lowLink[v] == index[v]) {
        std::vector<size_t> component;
        size_t w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[w] = false;
          component.push_back(w);
        } while (w != v);
        components.push_back(std::move(component));
      }
      calls.pop_back();
      if (!calls.empty()) {
        const size_t parent = calls.back().node;
        // Does what a recursive call would do on return: the parent can reach whatever its child
        // reaches.
        lowLink[parent] = std::min(lowLink[parent], lowLink[v]);
      }
    }
  }
  return components;
}

}  // namespace

std::vector<std::vector<std::string>> FindUnitLoops(const std::vector<WrittenUnit>& units) {
  std::unordered_map<std::string, size_t> byName;  // upper-cased name -> first place
  // emplace keeps the first of two equal names, so a later namesake gets no incoming edge and
  // never joins a loop.
  for (size_t i = 0; i < units.size(); ++i) byName.emplace(UpperAscii(units[i].name), i);
  std::vector<std::vector<size_t>> edges(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    for (const std::string& used : units[i].uses) {
      const auto found = byName.find(UpperAscii(used));
      // A unit that names itself gets no edge, and names outside the run are dropped.
      if (found != byName.end() && found->second != i) edges[i].push_back(found->second);
    }
  }
  std::vector<std::vector<size_t>> components = StronglyConnectedComponents(edges);
  std::vector<std::vector<size_t>> loops;
  for (std::vector<size_t>& component : components) {
    if (component.size() < 2) continue;
    std::sort(component.begin(), component.end());
    loops.push_back(std::move(component));
  }
  // Components share no node, so their smallest positions decide the order: {1, 4} comes before
  // {2, 3}.
  std::sort(loops.begin(), loops.end());
  std::vector<std::vector<std::string>> named;
  named.reserve(loops.size());
  for (const std::vector<size_t>& loop : loops) {
    std::vector<std::string> names;
    names.reserve(loop.size());
    for (size_t i : loop) names.push_back(units[i].name);
    named.push_back(std::move(names));
  }
  return named;
}

std::string UnitLoopLine(const std::vector<std::string>& loop, Language language) {
  constexpr size_t kShown = 3;
  std::string line = std::to_string(loop.size()) + Say(runtext::kUnitsUseEachOther, language);
  // Five units A to E give "5 units use each other: A, B, C, ..." in English.
  for (size_t i = 0; i < loop.size() && i < kShown; ++i) line += (i > 0 ? ", " : "") + loop[i];
  if (loop.size() > kShown) line += ", ...";
  return line;
}

}  // namespace brastok
