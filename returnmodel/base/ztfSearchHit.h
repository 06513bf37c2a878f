// ztfSearchHit: one result of a keyword search over a tree: the node that
// matched, the node to show for it, the hit's name and a context text.
#pragma once

#include "foundation/zbsObject.h"
#include "foundation/zbsString.h"

class ztfSearchHit : public zbsObject {
 public:
  ztfSearchHit(const zbsString& name, zbsObject* node, zbsObject* contextNode)
      : m_name(name), m_node(node), m_contextNode(contextNode) {}
  ztfSearchHit(const zbsString& name, const zbsString& contextText, zbsObject* node,
               zbsObject* contextNode)
      : m_name(name), m_contextText(contextText), m_node(node), m_contextNode(contextNode) {}
  ~ztfSearchHit() override = default;

  void SetContextText(const zbsString& text) { m_contextText = text; }
  void SetContextNode(zbsObject* node) { m_contextNode = node; }
  const zbsString& GetName() const { return m_name; }
  const zbsString& GetContextText() const { return m_contextText; }
  zbsObject* GetNode() const { return m_node; }
  zbsObject* GetContextNode() const { return m_contextNode; }

 private:
  zbsString m_name;
  zbsString m_contextText;
  zbsObject* m_node;         // not owned
  zbsObject* m_contextNode;  // not owned
};
