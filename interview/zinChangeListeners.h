// The listeners that keep an interview tree in step with its return.
//
// zinNodeChangeListener follows the forms of one interview node: entries
// stored on its forms (the node's counts and open state), copy numbers and
// names of the forms its copy levels name (its position and title), forms
// created or removed that the topic may hold, and rows deleted from the
// table the outline's current node stands on. It keeps a list of what it
// registered and hears the removal of every form it registered on, so it
// never refers to a form that is gone.
//
// zinFormSetListener follows the tree's form set: forms and table rows
// added make nodes, removed ones remove them.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/status.h"
#include "foundation/zbsObject.h"
#include "returnmodel/base/ztfEventHub.h"

class zinInterviewNode;
class zinInterviewTree;
class ztfFormBase;
class ztfHubOwner;

class zinNodeChangeListener : public zbsObject, public ztfEventListener {
 public:
  // Registers for the node's forms, copy levels and missing forms.
  zinNodeChangeListener(zbsStatus* status, zinInterviewNode* node);
  // Unregisters everything still registered.
  ~zinNodeChangeListener() override;
  zinNodeChangeListener(const zinNodeChangeListener&) = delete;
  zinNodeChangeListener& operator=(const zinNodeChangeListener&) = delete;

  ZBS_NODISCARD zbsStatus OnEvent(ztfChangeEvent* event) override;

  bool IsRegistered(const ztfHubOwner* owner, std::uint16_t kind) const;

 private:
  struct Registration {
    ztfHubOwner* owner;
    std::uint16_t kind;
  };
  ZBS_NODISCARD zbsStatus Register(ztfHubOwner* owner, std::uint16_t kind);
  void Unregister(ztfHubOwner* owner, std::uint16_t kind);
  // Everything registered on the owner.
  void UnregisterAll(ztfHubOwner* owner);
  // A form registers kind 16 as well, so that its removal is heard.
  ZBS_NODISCARD zbsStatus RegisterForm(ztfFormBase* form, std::uint16_t kind);
  ZBS_NODISCARD zbsStatus OnFormAdded(ztfFormBase* form);
  ZBS_NODISCARD zbsStatus OnFormRemoving(ztfFormBase* form);
  ZBS_NODISCARD zbsStatus OnRowsDeleting(ztfChangeEvent* event);

  zinInterviewNode* m_node;
  std::vector<Registration> m_registrations;
};

class zinFormSetListener : public zbsObject, public ztfEventListener {
 public:
  // Registers on the tree's form set for kinds 15, 16, 19 and 20.
  zinFormSetListener(zbsStatus* status, zinInterviewTree* tree);
  ~zinFormSetListener() override;
  zinFormSetListener(const zinFormSetListener&) = delete;
  zinFormSetListener& operator=(const zinFormSetListener&) = delete;

  ZBS_NODISCARD zbsStatus OnEvent(ztfChangeEvent* event) override;

 private:
  zinInterviewTree* m_tree;
  std::vector<std::uint16_t> m_kinds;
};
