#pragma once
#include <string>

namespace vornis {

enum class ProgressState { CONTINUE, CANCEL, STOP };

/// Progress of a long computation. Algorithms call progress() now and then
/// and stop early when it does not answer CONTINUE. The base class reports
/// nothing and never cancels; the viewer derives one that prints.
class PluginProgress {
 public:
  virtual ~PluginProgress() = default;
  virtual ProgressState progress(unsigned long step, unsigned long maxStep) {
    return state();
  }
  virtual ProgressState state() const { return currentState; }
  virtual void cancel() { currentState = ProgressState::CANCEL; }
  virtual void setComment(const std::string& text) { comment = text; }
  const std::string& getComment() const { return comment; }

 private:
  ProgressState currentState = ProgressState::CONTINUE;
  std::string comment;
};

}  // namespace vornis
