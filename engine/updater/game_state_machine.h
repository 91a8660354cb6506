#pragma once
// A small state machine of numbered, named states (at most 64) on parallel tracks called sinks
// (at most 16), each sink with at most one current state. A state is normal, compose (it holds
// sub-states, one of which runs while the compose state is current) or sub. Entry, tick and exit
// behaviour comes from a listener object, three Lua functions or a Lua table of named functions.
// The machine owns no timer: its owner ticks it with the elapsed time.
//
// Ownership: the machine owns its sinks and states; a state owns its Lua references (released when
// its callbacks are cleared or the state goes) but not its listener, which belongs to whoever made
// it. A state destroyed from inside one of the machine's own callbacks stays allocated until the
// outermost change, tick or destruction returns, so the walk that called the callback never
// touches freed memory.
//
// Failures are plain false / null results; nothing is logged. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lua/ref.h"

namespace orv::StateMachine {

class GameStateMachine;
class StateMachineState;

enum class StateComposeType : int { SCT_NORMAL = 0, SCT_SUB = 1, SCT_COMPOSE = 2 };

enum class StateCallbackType : int {
  CALLT_NONE = 0,
  CALLT_MULIT_FUNC_OBJ = 1,
  CALLT_FUNC_IN_TABLE = 2,
  CALLT_C_LISTNER = 3,
};

class GameStatePredependency {
 public:
  static constexpr uint16_t NULL_STATE_ID = 0xFFFF;
  static constexpr uint16_t NULL_STATE_SINK_ID = 0xFFFF;
  static constexpr uint32_t MAX_STATE_SINK_NUM = 16;
  static constexpr uint32_t MAX_STATE_NUM = 64;

  // A base class with empty defaults: a listener overrides what it needs.
  class IGameStateListner {
   public:
    virtual ~IGameStateListner() = default;
    virtual void OnStateEnter(StateMachineState* pCurState) {}
    virtual void OnStateQuit(StateMachineState* pCurState) {}
    virtual void OnStateUpdate(StateMachineState* pCurState, float elapseTime) {}
    // The listener has been detached from its state.
    virtual void Free() {}
  };

  // Declared for completeness of the record; nothing reads or fills them.
  uint16_t StateId = NULL_STATE_ID;
  uint16_t SinkId = NULL_STATE_SINK_ID;
  std::vector<StateMachineState*> GameStateArray;
  std::vector<uint16_t> StateIdList;
  std::vector<uint16_t> SinkIdList;
  std::vector<std::string> StateNameList;
};

using IGameStateListner = GameStatePredependency::IGameStateListner;

class StateMachineState {
 public:
  StateMachineState(GameStateMachine* machine, uint16_t state_id, std::string state_name);
  ~StateMachineState();
  StateMachineState(const StateMachineState&) = delete;
  StateMachineState& operator=(const StateMachineState&) = delete;

  uint16_t GetId() const { return m_state_id; }
  uint16_t GetSinkId() const { return m_sink_id; }
  const std::string& GetName() const { return m_state_name; }
  StateComposeType GetComposeType() const { return m_compose_type; }

  void AddOutStateId(uint16_t stateId) { m_out_state_id_list.push_back(stateId); }
  void RemoveOutStateId(uint16_t state_id);
  void AddOutStateName(const std::string& state_name) {
    m_out_state_name_list.push_back(state_name);
  }
  void RemoveOutStateName(const std::string& state_name);

  void SetStateCanReEnter(bool canReEnter) { m_can_re_enter = canReEnter; }
  bool IsStateReEnter() const;
  bool IsStateLock() const;
  // Not reachable through this class's operations; kept settable for owners that lock states.
  void SetStateLock(bool locked) { m_is_state_lock = locked; }
  void SetSingleActionFlag(uint32_t aFlag, bool bSet);
  uint32_t GetActionFlag() const;

  void SetCallbackAsCListner(IGameStateListner* listner);
  void SetCallbackAsMultiFuctions(host::lua::FunctionRef enter_func,
                                  host::lua::FunctionRef excute_func,
                                  host::lua::FunctionRef exit_func);
  void SetCallbackAsTable(host::lua::TableRef table);
  void ClearCallbackInfo();
  StateCallbackType GetCallbackType() const { return m_callback_type; }

  // Run the callbacks along the compose chain: entry and tick outermost first, exit innermost
  // first.
  void Enter();
  void Excute(float elapsedTime);
  void Exit();

  bool CanChangeFromState(uint16_t old_state_id) const;
  void DestroyAllSubStates();

  uint16_t GetParentStateId() const { return m_parent_state_id; }
  uint16_t GetCurRunSub() const { return m_cur_run_sub; }
  uint16_t GetPreviousSub() const { return m_previous_sub; }
  const std::vector<uint16_t>& GetSubStateIds() const { return m_sub_state_id_list; }

 private:
  friend class GameStateMachine;

  void RunEnterFunction();
  void RunExcuteFunction(float elapse_time);
  void RunExitFunction();
  void CallTableField(const char* field, bool with_time, float elapse_time);
  // The running sub-state of a compose state, or null.
  StateMachineState* RunningSub() const;
  // The state a walk down the running sub-states ends at (itself for a normal or sub state), or
  // null when a compose state's running sub-state is missing.
  const StateMachineState* Deepest(bool* missing_sub) const;

  uint16_t m_sink_id = GameStatePredependency::NULL_STATE_SINK_ID;
  uint16_t m_state_id;
  std::string m_state_name;
  GameStateMachine* m_parent_machine;
  StateComposeType m_compose_type = StateComposeType::SCT_NORMAL;
  std::vector<uint16_t> m_out_state_id_list;
  std::vector<std::string> m_out_state_name_list;
  std::vector<uint16_t> m_sub_state_id_list;
  uint16_t m_cur_run_sub = GameStatePredependency::NULL_STATE_ID;
  uint16_t m_previous_sub = GameStatePredependency::NULL_STATE_ID;
  uint16_t m_parent_state_id = GameStatePredependency::NULL_STATE_ID;
  IGameStateListner* m_listner = nullptr;
  uint32_t m_action_flag = 0xFFFFFFFFu;
  bool m_can_re_enter = false;
  bool m_is_state_lock = false;
  StateCallbackType m_callback_type = StateCallbackType::CALLT_NONE;
  host::lua::TableRef m_callback_table;
  host::lua::FunctionRef m_enter_func;
  host::lua::FunctionRef m_excute_func;
  host::lua::FunctionRef m_exit_func;
  bool m_destroying = false;  // DestroyState is under way (its exit may destroy again)
};

class GameStateMachine {
 public:
  struct GameStateSink {
    uint16_t id = GameStatePredependency::NULL_STATE_SINK_ID;
    std::string sink_name;
    uint16_t cur_state_id = GameStatePredependency::NULL_STATE_ID;
    uint16_t previous_state_id = GameStatePredependency::NULL_STATE_ID;
    std::optional<std::vector<uint16_t>> contain_state_id_list;
  };

  GameStateMachine();
  ~GameStateMachine();
  GameStateMachine(const GameStateMachine&) = delete;
  GameStateMachine& operator=(const GameStateMachine&) = delete;

  // Creation.
  bool CreateSink(uint16_t sink_id);
  bool CreateSink(const std::string& sink_name);
  bool CreateSinkImpl(uint16_t sink_id, const std::string& set_name);
  StateMachineState* CreateNormalState(uint16_t state_id, uint16_t sink_id);
  StateMachineState* CreateNormalState(const std::string& state_name, const std::string& sink_name);
  StateMachineState* CreateComposeState(uint16_t state_id, uint16_t sink_id);
  StateMachineState* CreateComposeState(const std::string& state_name,
                                        const std::string& sink_name);
  StateMachineState* CreateSubState(uint16_t state_id, uint16_t sink_id, uint16_t parent_id);
  StateMachineState* CreateSubState(const std::string& state_name, const std::string& sink_name,
                                    const std::string& parent_name);
  StateMachineState* CreateStateImpl(uint16_t state_id, const std::string& state_name,
                                     uint16_t sink_id, StateComposeType com_type,
                                     uint16_t parent_id);
  // CreateStateImpl on the sink named `sink_name` with the first free state id (none when the
  // sink is unknown or no id is free).
  StateMachineState* CreateNamedState(const std::string& state_name, const std::string& sink_name,
                                      StateComposeType com_type, uint16_t parent_id);
  static std::string GetDefaultStateNameFromId(uint16_t id);
  static std::string GetDefaultSinkNameFromId(uint16_t id);

  // Changes and ticking.
  bool ChangeState(uint16_t state_id, bool ignore_state_lock);
  bool ChangeState(const std::string& state_name, bool ignore_state_lock);
  bool ChangeStateForce(uint16_t state_id);
  bool ChangeStateForce(const std::string& state_name);
  void SinkToNullState(uint16_t sink_id);
  void SinkToNullState(const std::string& sink_name);
  void Update(float elapse_time);
  void DestroyState(uint16_t state_id);
  void DestroyState(const std::string& state_name);

  // Queries.
  StateMachineState* FindState(uint16_t state_id) const;
  StateMachineState* FindState(const std::string& name) const;
  GameStateSink* FindSink(uint16_t sink_id) const;
  GameStateSink* FindSink(const std::string& name) const;
  bool IsInState(uint16_t state_id) const;
  bool IsInState(const std::string& state_name) const;
  uint16_t GetSinkRunState(uint16_t sink_id) const;
  std::optional<std::string> GetSinkRunState(const std::string& sink_name) const;
  uint16_t GetStateIdFromName(const std::string& name) const;
  std::optional<std::string> GetStateNameFromId(uint16_t state_id) const;
  uint16_t GetSinkIdFromName(const std::string& name) const;
  std::optional<std::string> GetSinkNameFromId(uint16_t sink_id) const;

  const std::vector<uint16_t>& FreeStateIds() const { return m_free_state_id_list; }
  const std::vector<uint16_t>& FreeSinkIds() const { return m_free_sink_id_list; }

 private:
  friend class StateMachineState;
  // Counts the operations under way that run callbacks; the last one to leave frees the states
  // destroyed meanwhile.
  class Busy {
   public:
    explicit Busy(GameStateMachine* m) : m_(m) { ++m_->busy_depth_; }
    ~Busy();

   private:
    GameStateMachine* m_;
  };

  bool SwitchToSub(StateMachineState* target, GameStateSink* sink, bool guarded);

  std::array<std::unique_ptr<StateMachineState>, GameStatePredependency::MAX_STATE_NUM>
      m_state_array;
  std::map<std::string, uint16_t> m_name_2_id;
  std::array<std::unique_ptr<GameStateSink>, GameStatePredependency::MAX_STATE_SINK_NUM>
      m_state_sink_array;
  std::map<std::string, uint16_t> m_sink_name_to_id;
  std::vector<uint16_t> m_free_state_id_list;
  std::vector<uint16_t> m_free_sink_id_list;
  int busy_depth_ = 0;
  std::vector<std::unique_ptr<StateMachineState>> graveyard_;
};

}  // namespace orv::StateMachine
