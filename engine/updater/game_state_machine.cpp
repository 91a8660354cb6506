/*
 * Keeps one current state per sink and moves between states by running the old one's exit and the
 * new one's entry. The create calls fill the state array and the name maps; the change calls look
 * up the target, test the rules and pass sub-states to SwitchToSub; Update ticks what is current.
 * A sink must exist before its states, and a compose state before its sub-states. Callbacks may
 * call back into the machine, so the change, tick and destroy calls hold a Busy, which puts off
 * freeing destroyed states.
 */
#include "engine/updater/game_state_machine.h"

#include <algorithm>
#include <utility>

#include "host/lua/call.h"

namespace orv::StateMachine {
namespace {

constexpr uint16_t kNull = GameStatePredependency::NULL_STATE_ID;

// Takes out one occurrence and ignores a missing value. The AddOut methods don't filter
// duplicates, so a transition added twice stays allowed until it has been removed twice.
template <typename T>
void RemoveFirst(std::vector<T>& list, const T& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
}

template <typename T>
bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Runs the one callback the state's callback type selects: `on_listner(*listner)` (when a listener
// is set), `in_table()` or `func_obj()`; none for CALLT_NONE.
template <typename Listner, typename OnListner, typename InTable, typename FuncObj>
void DispatchCallback(StateCallbackType type, Listner* listner, OnListner&& on_listner,
                      InTable&& in_table, FuncObj&& func_obj) {
  switch (type) {
    case StateCallbackType::CALLT_C_LISTNER:
      if (listner) on_listner(*listner);
      break;
    case StateCallbackType::CALLT_FUNC_IN_TABLE:
      in_table();
      break;
    case StateCallbackType::CALLT_MULIT_FUNC_OBJ:
      func_obj();
      break;
    case StateCallbackType::CALLT_NONE:
      break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// StateMachineState

StateMachineState::StateMachineState(GameStateMachine* machine, uint16_t state_id,
                                     std::string state_name)
    : m_state_id(state_id), m_state_name(std::move(state_name)), m_parent_machine(machine) {}

// Defaulted, so a listener that is still attached gets no Free call when its state goes; that call
// comes only from ClearCallbackInfo.
StateMachineState::~StateMachineState() = default;

void StateMachineState::RemoveOutStateId(uint16_t state_id) {
  RemoveFirst(m_out_state_id_list, state_id);
}

void StateMachineState::RemoveOutStateName(const std::string& state_name) {
  RemoveFirst(m_out_state_name_list, state_name);
}

// An unset m_cur_run_sub needs no test of its own: the null id is out of range for FindState,
// which then returns null.
StateMachineState* StateMachineState::RunningSub() const {
  if (m_compose_type != StateComposeType::SCT_COMPOSE) return nullptr;
  return m_parent_machine->FindState(m_cur_run_sub);
}

const StateMachineState* StateMachineState::Deepest(bool* missing_sub) const {
  *missing_sub = false;
  const StateMachineState* s = this;
  while (s->m_compose_type == StateComposeType::SCT_COMPOSE) {
    const StateMachineState* sub = s->RunningSub();
    if (!sub) {
      *missing_sub = true;
      // The compose state itself is returned along with the raised flag. GetActionFlag uses its
      // mask in that case, while the re-enter and lock queries replace it with fixed answers.
      return s;
    }
    s = sub;
  }
  return s;
}

// For a compose state the running sub-state's flag decides, not its own. With no sub-state
// running, re-entry is allowed.
bool StateMachineState::IsStateReEnter() const {
  bool missing = false;
  const StateMachineState* s = Deepest(&missing);
  return missing ? true : s->m_can_re_enter;
}

// A locked sub-state locks the compose state around it. With no sub-state running the answer is
// unlocked, whatever the compose state's own flag says.
bool StateMachineState::IsStateLock() const {
  bool missing = false;
  const StateMachineState* s = Deepest(&missing);
  return missing ? false : s->m_is_state_lock;
}

// The mask starts with all bits set, so flags are on until cleared: clearing 0x4 from 0xFFFFFFFF
// leaves 0xFFFFFFFB, and setting 0x4 again restores it. This changes the state's own mask, whereas
// GetActionFlag reads that of the deepest running state.
void StateMachineState::SetSingleActionFlag(uint32_t aFlag, bool bSet) {
  m_action_flag = bSet ? (m_action_flag | aFlag) : (m_action_flag & ~aFlag);
}

uint32_t StateMachineState::GetActionFlag() const {
  bool missing = false;
  return Deepest(&missing)->m_action_flag;
}

// The previous callback is cleared first, so attaching the listener that is already attached still
// calls its Free. A Free that deletes the object would leave the pointer stored here dangling.
void StateMachineState::SetCallbackAsCListner(IGameStateListner* listner) {
  ClearCallbackInfo();
  m_listner = listner;
  m_callback_type = StateCallbackType::CALLT_C_LISTNER;
}

void StateMachineState::SetCallbackAsMultiFuctions(host::lua::FunctionRef enter_func,
                                                   host::lua::FunctionRef excute_func,
                                                   host::lua::FunctionRef exit_func) {
  ClearCallbackInfo();
  m_enter_func = std::move(enter_func);
  m_excute_func = std::move(excute_func);
  m_exit_func = std::move(exit_func);
  m_callback_type = StateCallbackType::CALLT_MULIT_FUNC_OBJ;
}

void StateMachineState::SetCallbackAsTable(host::lua::TableRef table) {
  ClearCallbackInfo();
  m_callback_table = std::move(table);
  m_callback_type = StateCallbackType::CALLT_FUNC_IN_TABLE;
}

// Releases only what the current callback type selects, which is why each setter calls this before
// it stores anything and sets the new type last.
void StateMachineState::ClearCallbackInfo() {
  switch (m_callback_type) {
    case StateCallbackType::CALLT_MULIT_FUNC_OBJ:
      m_enter_func.Release();
      m_excute_func.Release();
      m_exit_func.Release();
      break;
    case StateCallbackType::CALLT_C_LISTNER: {
      // Cleared before Free so a listener that re-attaches itself from Free is kept.
      IGameStateListner* listner = m_listner;
      m_listner = nullptr;
      if (listner) listner->Free();
      break;
    }
    case StateCallbackType::CALLT_FUNC_IN_TABLE:
      m_callback_table.Release();
      break;
    case StateCallbackType::CALLT_NONE:
      break;
  }
  m_callback_type = StateCallbackType::CALLT_NONE;
}

void StateMachineState::CallTableField(const char* field, bool with_time, float elapse_time) {
  lua_State* L = m_callback_table.state();
  if (!L) return;
  int top = lua_gettop(L);
  m_callback_table.Push(L);
  lua_getfield(L, -1, field);
  host::lua::FunctionRef fn = host::lua::FunctionRef::FromStack(L, -1);
  // Drops the table and the field, and whatever else was pushed since `top`, before the Lua
  // function runs. The stack is therefore balanced even if the callback comes back into this
  // machine; fn keeps the function reachable meanwhile.
  lua_settop(L, top);
  if (with_time) {
    fn.Call(m_state_name, elapse_time);
  } else {
    fn.Call(m_state_name);
  }
}

// Listeners receive the state object, while Lua handlers receive the state's name. In table mode
// the handler is looked up by field name at each call, so replacing a function in the table takes
// effect at the next callback.
void StateMachineState::RunEnterFunction() {
  DispatchCallback(
      m_callback_type, m_listner, [&](auto& l) { l.OnStateEnter(this); },
      [&] { CallTableField("StateEnter", false, 0); }, [&] { m_enter_func.Call(m_state_name); });
}

void StateMachineState::RunExcuteFunction(float elapse_time) {
  DispatchCallback(
      m_callback_type, m_listner, [&](auto& l) { l.OnStateUpdate(this, elapse_time); },
      [&] { CallTableField("StateUpdate", true, elapse_time); },
      [&] { m_excute_func.Call(m_state_name, elapse_time); });
}

void StateMachineState::RunExitFunction() {
  DispatchCallback(
      m_callback_type, m_listner, [&](auto& l) { l.OnStateQuit(this); },
      [&] { CallTableField("StateQuit", false, 0); }, [&] { m_exit_func.Call(m_state_name); });
}

// The sub-state is read after the outer entry has run, and m_cur_run_sub must already name it by
// then. SwitchToSub relies on this to enter a compose state together with a chosen sub-state. The
// Busy keeps `s` allocated if a callback destroys it.
void StateMachineState::Enter() {
  GameStateMachine::Busy busy(m_parent_machine);
  StateMachineState* s = this;
  s->RunEnterFunction();
  while (StateMachineState* sub = s->RunningSub()) {
    s = sub;
    s->RunEnterFunction();
  }
}

void StateMachineState::Excute(float elapsedTime) {
  GameStateMachine::Busy busy(m_parent_machine);
  StateMachineState* s = this;
  s->RunExcuteFunction(elapsedTime);
  // Since the running sub-state is looked up after the outer tick, one that the outer callback has
  // just switched in gets this tick too.
  while (StateMachineState* sub = s->RunningSub()) {
    s = sub;
    s->RunExcuteFunction(elapsedTime);
  }
}

// Leaves m_cur_run_sub as it is, so a compose state entered again later resumes the sub-state it
// last ran. For example, if state 10 was left while running sub-state 12, entering 10 again runs
// the entry of 10 and then of 12.
void StateMachineState::Exit() {
  GameStateMachine::Busy busy(m_parent_machine);
  if (StateMachineState* sub = RunningSub()) sub->Exit();
  RunExitFunction();
}

// The permission lives in the old state: its out lists must hold this state's id or its name, and
// one match is enough. If state 3 lists only id 5, state 5 may follow it and state 6 may not. With
// no old state any target is accepted, and states of different sinks never follow each other.
bool StateMachineState::CanChangeFromState(uint16_t old_state_id) const {
  const StateMachineState* old = m_parent_machine->FindState(old_state_id);
  if (!old) return true;
  if (old->m_sink_id != m_sink_id) return false;
  return Contains(old->m_out_state_id_list, m_state_id) ||
         Contains(old->m_out_state_name_list, m_state_name);
}

void StateMachineState::DestroyAllSubStates() {
  if (m_compose_type != StateComposeType::SCT_COMPOSE) return;
  GameStateMachine::Busy busy(m_parent_machine);
  // Works on a copy because DestroyState removes each id from m_sub_state_id_list while the loop
  // is running.
  std::vector<uint16_t> subs = m_sub_state_id_list;
  for (uint16_t id : subs) m_parent_machine->DestroyState(id);
  m_sub_state_id_list.clear();
}

// ---------------------------------------------------------------------------------------------
// GameStateMachine

GameStateMachine::Busy::~Busy() {
  // Operations nest: a tick that changes state from a callback goes from depth 1 to 2 and deeper,
  // and each return only counts down. The destroyed states are freed when the outermost one brings
  // the count back to 0, when no walk can still point at them.
  if (--m_->busy_depth_ == 0) m_->graveyard_.clear();
}

// Ids start out free in ascending order and named creation takes the front one, so the first named
// state gets 0. DestroyState returns ids at the back, which delays their reuse until the ids ahead
// of them are taken.
GameStateMachine::GameStateMachine() {
  for (uint16_t i = 0; i < GameStatePredependency::MAX_STATE_NUM; ++i) {
    m_free_state_id_list.push_back(i);
  }
  for (uint16_t i = 0; i < GameStatePredependency::MAX_STATE_SINK_NUM; ++i) {
    m_free_sink_id_list.push_back(i);
  }
}

GameStateMachine::~GameStateMachine() = default;

// Gives states created by number a name as well, so the name overloads can find them: id 7 becomes
// "_def_state_7".
std::string GameStateMachine::GetDefaultStateNameFromId(uint16_t id) {
  return "_def_state_" + std::to_string(id);
}

std::string GameStateMachine::GetDefaultSinkNameFromId(uint16_t id) {
  return "_def_sink_" + std::to_string(id);
}

bool GameStateMachine::CreateSink(uint16_t sink_id) {
  return CreateSinkImpl(sink_id, GetDefaultSinkNameFromId(sink_id));
}

bool GameStateMachine::CreateSink(const std::string& sink_name) {
  if (m_free_sink_id_list.empty()) return false;
  return CreateSinkImpl(m_free_sink_id_list.front(), sink_name);
}

bool GameStateMachine::CreateSinkImpl(uint16_t sink_id, const std::string& set_name) {
  if (sink_id >= GameStatePredependency::MAX_STATE_SINK_NUM) return false;
  auto sink = std::make_unique<GameStateSink>();
  sink->id = sink_id;
  sink->sink_name = set_name;
  m_state_sink_array[sink_id] = std::move(sink);
  m_sink_name_to_id[set_name] = sink_id;
  RemoveFirst(m_free_sink_id_list, sink_id);
  return true;
}

StateMachineState* GameStateMachine::CreateNormalState(uint16_t state_id, uint16_t sink_id) {
  return CreateStateImpl(state_id, GetDefaultStateNameFromId(state_id), sink_id,
                         StateComposeType::SCT_NORMAL, kNull);
}

StateMachineState* GameStateMachine::CreateNormalState(const std::string& state_name,
                                                       const std::string& sink_name) {
  return CreateNamedState(state_name, sink_name, StateComposeType::SCT_NORMAL, kNull);
}

StateMachineState* GameStateMachine::CreateNamedState(const std::string& state_name,
                                                      const std::string& sink_name,
                                                      StateComposeType com_type,
                                                      uint16_t parent_id) {
  uint16_t sink_id = GetSinkIdFromName(sink_name);
  if (sink_id == GameStatePredependency::NULL_STATE_SINK_ID || m_free_state_id_list.empty()) {
    return nullptr;
  }
  return CreateStateImpl(m_free_state_id_list.front(), state_name, sink_id, com_type, parent_id);
}

StateMachineState* GameStateMachine::CreateComposeState(uint16_t state_id, uint16_t sink_id) {
  return CreateStateImpl(state_id, GetDefaultStateNameFromId(state_id), sink_id,
                         StateComposeType::SCT_COMPOSE, kNull);
}

StateMachineState* GameStateMachine::CreateComposeState(const std::string& state_name,
                                                        const std::string& sink_name) {
  return CreateNamedState(state_name, sink_name, StateComposeType::SCT_COMPOSE, kNull);
}

StateMachineState* GameStateMachine::CreateSubState(uint16_t state_id, uint16_t sink_id,
                                                    uint16_t parent_id) {
  return CreateStateImpl(state_id, GetDefaultStateNameFromId(state_id), sink_id,
                         StateComposeType::SCT_SUB, parent_id);
}

StateMachineState* GameStateMachine::CreateSubState(const std::string& state_name,
                                                    const std::string& sink_name,
                                                    const std::string& parent_name) {
  uint16_t parent_id = GetStateIdFromName(parent_name);
  if (!FindState(parent_id)) return nullptr;
  return CreateNamedState(state_name, sink_name, StateComposeType::SCT_SUB, parent_id);
}

StateMachineState* GameStateMachine::CreateStateImpl(uint16_t state_id,
                                                     const std::string& state_name,
                                                     uint16_t sink_id, StateComposeType com_type,
                                                     uint16_t parent_id) {
  if (state_id >= GameStatePredependency::MAX_STATE_NUM) return nullptr;
  GameStateSink* sink = FindSink(sink_id);
  // An id that is in use is refused rather than replaced. This and the parent checks below come
  // before any list is changed, so a null result leaves the machine as it was.
  if (!sink || m_state_array[state_id]) return nullptr;

  std::unique_ptr<StateMachineState> state;
  switch (com_type) {
    case StateComposeType::SCT_NORMAL:
    case StateComposeType::SCT_COMPOSE:
      state = std::make_unique<StateMachineState>(this, state_id, state_name);
      // Only normal and compose states are listed in the sink; a sub-state is listed in its parent
      // instead. The list is absent until the first such state is created.
      if (!sink->contain_state_id_list) sink->contain_state_id_list.emplace();
      sink->contain_state_id_list->push_back(state_id);
      break;
    case StateComposeType::SCT_SUB: {
      StateMachineState* parent = FindState(parent_id);
      // The parent has to be a compose state on the same sink. Sub-states get type SCT_SUB, so
      // they can't be parents themselves and nesting stops at one level.
      if (!parent || parent->m_compose_type != StateComposeType::SCT_COMPOSE ||
          parent->m_sink_id != sink_id) {
        return nullptr;
      }
      state = std::make_unique<StateMachineState>(this, state_id, state_name);
      state->m_parent_state_id = parent_id;
      parent->m_sub_state_id_list.push_back(state_id);
      break;
    }
    default:
      return nullptr;
  }
  state->m_compose_type = com_type;
  state->m_sink_id = sink_id;
  StateMachineState* raw = state.get();
  m_state_array[state_id] = std::move(state);
  m_name_2_id[state_name] = state_id;
  RemoveFirst(m_free_state_id_list, state_id);
  return raw;
}

// Has two cases. If the parent is already current, only the sub-state is swapped and the parent's
// own callbacks stay quiet. Otherwise the whole sink moves to the parent, which enters the target
// as its running sub-state. `guarded` applies the out lists; the lock has been dealt with by the
// caller.
bool GameStateMachine::SwitchToSub(StateMachineState* target, GameStateSink* sink, bool guarded) {
  StateMachineState* parent = FindState(target->m_parent_state_id);
  if (!parent) return false;
  if (sink->cur_state_id == parent->m_state_id) {
    if (guarded && !target->CanChangeFromState(parent->m_cur_run_sub)) return false;
    if (StateMachineState* running = FindState(parent->m_cur_run_sub)) running->Exit();
    parent->m_previous_sub = parent->m_cur_run_sub;
    target->Enter();
    parent->m_cur_run_sub = target->m_state_id;
    return true;
  }
  // From outside, the out lists are checked for the parent and not for the sub-state. To reach
  // sub-state 12 of state 10 from state 3, state 3 must list 10.
  if (guarded && !parent->CanChangeFromState(sink->cur_state_id)) return false;
  parent->m_previous_sub = parent->m_cur_run_sub;
  // Must be set before parent->Enter(), whose walk reads it to find the sub-state to enter. Set
  // later, the parent would enter the sub-state it ran last time.
  parent->m_cur_run_sub = target->m_state_id;
  if (StateMachineState* old = FindState(sink->cur_state_id)) old->Exit();
  parent->Enter();
  sink->previous_state_id = sink->cur_state_id;
  sink->cur_state_id = parent->m_state_id;
  return true;
}

bool GameStateMachine::ChangeState(uint16_t state_id, bool ignore_state_lock) {
  Busy busy(this);
  StateMachineState* target = FindState(state_id);
  if (!target) return false;
  // Re-entry is settled before the lock and the out lists are looked at, so neither can block it;
  // only the re-enter flag counts. The sink's current and previous ids stay as they are.
  if (IsInState(state_id)) {
    if (!target->IsStateReEnter()) return false;
    target->Exit();
    target->Enter();
    return true;
  }
  GameStateSink* sink = FindSink(target->m_sink_id);
  if (!sink) return false;
  StateMachineState* old = FindState(sink->cur_state_id);
  // ignore_state_lock lifts the lock alone; the out lists below still apply. As IsStateLock looks
  // at the deepest running state, a locked sub-state also blocks a switch to its siblings.
  if (old && old->IsStateLock() && !ignore_state_lock) return false;

  if (target->m_compose_type == StateComposeType::SCT_SUB) return SwitchToSub(target, sink, true);

  if (!target->CanChangeFromState(sink->cur_state_id)) return false;
  uint16_t old_id = sink->cur_state_id;
  if (old) old->Exit();
  target->Enter();
  sink->previous_state_id = old_id;
  sink->cur_state_id = state_id;
  return true;
}

bool GameStateMachine::ChangeState(const std::string& state_name, bool ignore_state_lock) {
  return ChangeState(GetStateIdFromName(state_name), ignore_state_lock);
}

// Skips the lock and the out lists, but a state that is already current still needs its re-enter
// flag, so forcing it otherwise returns false and runs nothing.
bool GameStateMachine::ChangeStateForce(uint16_t state_id) {
  Busy busy(this);
  StateMachineState* target = FindState(state_id);
  if (!target) return false;
  if (IsInState(state_id)) {
    if (!target->IsStateReEnter()) return false;
    target->Exit();
    target->Enter();
    return true;
  }
  GameStateSink* sink = FindSink(target->m_sink_id);
  if (!sink) return false;

  if (target->m_compose_type == StateComposeType::SCT_SUB) return SwitchToSub(target, sink, false);

  // The target is recorded before its entry runs, so an entry callback may move on at once.
  uint16_t old_id = sink->cur_state_id;
  if (StateMachineState* old = FindState(old_id)) old->Exit();
  sink->previous_state_id = old_id;
  sink->cur_state_id = state_id;
  target->Enter();
  return true;
}

bool GameStateMachine::ChangeStateForce(const std::string& state_name) {
  return ChangeStateForce(GetStateIdFromName(state_name));
}

// Asks neither the lock nor the out lists. The current id is cleared after the exit, so an exit
// callback still finds its state current. The emptied sink then accepts any of its states, as
// CanChangeFromState has no old state to ask.
void GameStateMachine::SinkToNullState(uint16_t sink_id) {
  Busy busy(this);
  GameStateSink* sink = FindSink(sink_id);
  if (!sink) return;
  sink->previous_state_id = sink->cur_state_id;
  if (StateMachineState* cur = FindState(sink->cur_state_id)) cur->Exit();
  sink->cur_state_id = kNull;
}

void GameStateMachine::SinkToNullState(const std::string& sink_name) {
  SinkToNullState(GetSinkIdFromName(sink_name));
}

// Sinks are ticked in id order, and each current state is read when its turn comes. If the tick of
// sink 0 moves sink 1 from state 4 to state 5, it is 5 that gets ticked in this same pass.
void GameStateMachine::Update(float elapse_time) {
  Busy busy(this);
  for (auto& sink : m_state_sink_array) {
    if (!sink) continue;
    if (StateMachineState* cur = FindState(sink->cur_state_id)) cur->Excute(elapse_time);
  }
}

void GameStateMachine::DestroyState(uint16_t state_id) {
  Busy busy(this);
  StateMachineState* state = FindState(state_id);
  // m_destroying makes a repeated call harmless: an exit callback that destroys its own state
  // returns here instead of running the exit again.
  if (!state || state->m_destroying) return;
  state->m_destroying = true;
  GameStateSink* sink = FindSink(state->m_sink_id);
  if (sink && sink->contain_state_id_list) RemoveFirst(*sink->contain_state_id_list, state_id);

  // Remembered before the exit runs, because it decides afterwards whether the parent's or the
  // sink's ids have to be cleared. A state that isn't current is destroyed without an exit
  // callback.
  bool was_current = IsInState(state_id);
  if (was_current) {
    state->Exit();
    // An exit callback may itself have destroyed this state.
    if (m_state_array[state_id].get() != state) return;
  }

  if (state->m_compose_type == StateComposeType::SCT_SUB) {
    if (StateMachineState* parent = FindState(state->m_parent_state_id)) {
      if (was_current) {
        parent->m_cur_run_sub = kNull;
        parent->m_previous_sub = kNull;
      }
      RemoveFirst(parent->m_sub_state_id_list, state_id);
    }
  } else {
    if (was_current && sink) {
      sink->cur_state_id = kNull;
      sink->previous_state_id = kNull;
    }
    // Comes after the sink has been emptied. IsInState is then false for the sub-states, so the
    // one whose exit already ran as part of state->Exit() doesn't get a second one.
    if (state->m_compose_type == StateComposeType::SCT_COMPOSE) state->DestroyAllSubStates();
  }
  if (m_state_array[state_id].get() != state) return;
  // The slot is empty from here on, so FindState returns null for the id and it can be given out
  // again, while the object itself lives on until the last Busy ends.
  graveyard_.push_back(std::move(m_state_array[state_id]));
  m_free_state_id_list.push_back(state_id);
}

void GameStateMachine::DestroyState(const std::string& state_name) {
  DestroyState(GetStateIdFromName(state_name));
}

// The null id 0xFFFF fails the range test like any id from 64 up, so callers may pass an unset id
// and need only check for null.
StateMachineState* GameStateMachine::FindState(uint16_t state_id) const {
  if (state_id >= GameStatePredependency::MAX_STATE_NUM) return nullptr;
  return m_state_array[state_id].get();
}

StateMachineState* GameStateMachine::FindState(const std::string& name) const {
  return FindState(GetStateIdFromName(name));
}

GameStateMachine::GameStateSink* GameStateMachine::FindSink(uint16_t sink_id) const {
  if (sink_id >= GameStatePredependency::MAX_STATE_SINK_NUM) return nullptr;
  return m_state_sink_array[sink_id].get();
}

GameStateMachine::GameStateSink* GameStateMachine::FindSink(const std::string& name) const {
  return FindSink(GetSinkIdFromName(name));
}

// A sub-state counts only while its parent is current as well, because the parent remembers its
// last sub-state after being left. While state 10 runs sub-state 12, both ids give true; once the
// sink moves on to state 3, both give false.
bool GameStateMachine::IsInState(uint16_t state_id) const {
  const StateMachineState* state = FindState(state_id);
  if (!state) return false;
  if (state->m_compose_type == StateComposeType::SCT_SUB) {
    const StateMachineState* parent = FindState(state->m_parent_state_id);
    if (!parent) return false;
    const GameStateSink* sink = FindSink(parent->m_sink_id);
    return sink && sink->cur_state_id == parent->m_state_id && parent->m_cur_run_sub == state_id;
  }
  const GameStateSink* sink = FindSink(state->m_sink_id);
  return sink && sink->cur_state_id == state_id;
}

bool GameStateMachine::IsInState(const std::string& state_name) const {
  return IsInState(GetStateIdFromName(state_name));
}

// Gives the sink's top-level state; for a compose state the running sub-state has to be read from
// GetCurRunSub. An empty sink and an unknown one give the same null id.
uint16_t GameStateMachine::GetSinkRunState(uint16_t sink_id) const {
  const GameStateSink* sink = FindSink(sink_id);
  return sink ? sink->cur_state_id : kNull;
}

std::optional<std::string> GameStateMachine::GetSinkRunState(const std::string& sink_name) const {
  const GameStateSink* sink = FindSink(sink_name);
  if (!sink) return std::nullopt;
  return GetStateNameFromId(sink->cur_state_id);
}

// An unknown name becomes the null id, which FindState rejects. That is how the name overloads
// fail quietly without checks of their own.
uint16_t GameStateMachine::GetStateIdFromName(const std::string& name) const {
  auto it = m_name_2_id.find(name);
  return it == m_name_2_id.end() ? kNull : it->second;
}

std::optional<std::string> GameStateMachine::GetStateNameFromId(uint16_t state_id) const {
  const StateMachineState* state = FindState(state_id);
  if (!state) return std::nullopt;
  return state->m_state_name;
}

// The null sink id is likewise above the limit of 16, so FindSink returns null for an unknown
// name.
uint16_t GameStateMachine::GetSinkIdFromName(const std::string& name) const {
  auto it = m_sink_name_to_id.find(name);
  return it == m_sink_name_to_id.end() ? GameStatePredependency::NULL_STATE_SINK_ID : it->second;
}

std::optional<std::string> GameStateMachine::GetSinkNameFromId(uint16_t sink_id) const {
  const GameStateSink* sink = FindSink(sink_id);
  if (!sink) return std::nullopt;
  return sink->sink_name;
}

}  // namespace orv::StateMachine
