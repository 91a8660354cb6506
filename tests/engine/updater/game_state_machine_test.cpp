/*
 * Drives a state machine whose sinks hold at most one current state each, and checks which changes
 * are allowed and in what order quit, enter and tick callbacks arrive. Listeners append to one
 * shared journal, so a comparison of vectors proves order across states and sinks as well as the
 * absence of extra calls. Tests clear the journal after their preparation, leaving just the step
 * under test in it. Tests that need no A, B and C build their own machine, for limits, id
 * handling, compose states, listener release and Lua callbacks.
 */
#include "engine/updater/game_state_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/lua/stack.h"
#include "host/lua/state.h"

namespace orv::StateMachine {
namespace {

// Marks "no state" in a sink's current and previous ids and in a compose state's running sub. Zero
// cannot serve for this, because 0 is a valid state id.
constexpr uint16_t kNull = GameStatePredependency::NULL_STATE_ID;

// Records every callback as "enter:A", "tick:A", "quit:A" into a shared journal; an optional hook
// runs inside the entry.
class Recorder : public IGameStateListner {
 public:
  // The journal is borrowed and must outlive the recorder. Sharing one journal between recorders
  // is what makes their relative order visible.
  explicit Recorder(std::vector<std::string>* journal) : journal_(journal) {}
  void OnStateEnter(StateMachineState* s) override {
    journal_->push_back("enter:" + s->GetName());
    // The hook runs after the line is journaled, so a change made inside it appears later:
    // "enter:A" comes before the "quit:A" and "enter:B" which that change causes.
    if (on_enter) on_enter(s);
  }
  void OnStateQuit(StateMachineState* s) override {
    journal_->push_back("quit:" + s->GetName());
    // Nothing may touch s after this call, since a hook can destroy the very state that is
    // quitting.
    if (on_quit) on_quit(s);
  }
  void OnStateUpdate(StateMachineState* s, float) override {
    journal_->push_back("tick:" + s->GetName());
  }
  // Counts and does not delete, because the test owns the recorder, on its stack or through a
  // unique_ptr.
  void Free() override { ++frees; }

  std::function<void(StateMachineState*)> on_enter;
  std::function<void(StateMachineState*)> on_quit;
  int frees = 0;

 private:
  std::vector<std::string>* journal_;
};

// Recorders are kept in creation order, so rec(0) belongs to A, rec(1) to B and rec(2) to C.
class GameStateMachineTest : public ::testing::Test {
 protected:
  // Normal states A, B, C on sink "main", each with its own recorder.
  void SetUp() override {
    // The sink has to exist first: creating a state in a sink that does not exist gives null.
    ASSERT_TRUE(m.CreateSink(std::string("main")));
    for (const char* name : {"A", "B", "C"}) {
      StateMachineState* s = m.CreateNormalState(name, "main");
      ASSERT_NE(s, nullptr);
      // Held by pointer so that the address given to the state stays valid when the vector grows.
      recorders.push_back(std::make_unique<Recorder>(&journal));
      s->SetCallbackAsCListner(recorders.back().get());
    }
  }
  Recorder& rec(int i) { return *recorders[i]; }
  std::string Current() { return m.GetSinkRunState(std::string("main")).value_or("<none>"); }

  GameStateMachine m;
  std::vector<std::string> journal;
  std::vector<std::unique_ptr<Recorder>> recorders;
};

TEST_F(GameStateMachineTest, GuardedChangeFollowsOutListsWhileForcedChangePasses) {
  // No current state: nothing to ask, the guarded change succeeds.
  EXPECT_TRUE(m.ChangeState("A", false));
  m.FindState("A")->AddOutStateName("B");
  // A's out-list names only B: C is refused without any callback.
  journal.clear();
  EXPECT_FALSE(m.ChangeState("C", false));
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(Current(), "A");
  // By id works as well as by name.
  m.FindState("A")->AddOutStateId(m.GetStateIdFromName("C"));
  EXPECT_TRUE(m.ChangeState("C", false));
  EXPECT_EQ(journal, (std::vector<std::string>{"quit:A", "enter:C"}));
  // C allows nothing, yet the forced change goes to B.
  journal.clear();
  EXPECT_FALSE(m.ChangeState("B", false));
  EXPECT_TRUE(m.ChangeStateForce("B"));
  EXPECT_EQ(journal, (std::vector<std::string>{"quit:C", "enter:B"}));
  // A forced change records the state it left, just as a guarded one would be expected to by later
  // readers of the previous id.
  EXPECT_EQ(m.FindSink("main")->previous_state_id, m.GetStateIdFromName("C"));
  // Unknown names fail.
  EXPECT_FALSE(m.ChangeState("nope", true));
  EXPECT_FALSE(m.ChangeStateForce("nope"));
}

TEST_F(GameStateMachineTest, LockedStateRefusesGuardedChangeUnlessIgnored) {
  ASSERT_TRUE(m.ChangeStateForce("A"));
  // With B on the out-list, the lock is the one remaining reason for the refusal below.
  m.FindState("A")->AddOutStateName("B");
  m.FindState("A")->SetStateLock(true);
  EXPECT_FALSE(m.ChangeState("B", false));
  EXPECT_TRUE(m.ChangeState("B", true));
}

TEST_F(GameStateMachineTest, ReEntryOnlyWhenAllowed) {
  ASSERT_TRUE(m.ChangeStateForce("A"));
  journal.clear();
  // Neither the ignoring change nor the forced one overrides the ban on re-entry, and a refusal
  // runs no callback.
  EXPECT_FALSE(m.ChangeState("A", true));
  EXPECT_FALSE(m.ChangeStateForce("A"));
  EXPECT_TRUE(journal.empty());
  m.FindState("A")->SetStateCanReEnter(true);
  EXPECT_TRUE(m.ChangeStateForce("A"));
  // A's out-list is empty, so a permitted re-entry does not need the state to list itself.
  EXPECT_TRUE(m.ChangeState("A", false));
  EXPECT_EQ(journal, (std::vector<std::string>{"quit:A", "enter:A", "quit:A", "enter:A"}));
}

TEST_F(GameStateMachineTest, UpdateTicksCurrentStateOfEverySink) {
  // No sink has a current state yet, so the update has nothing to tick.
  m.Update(0.1f);
  EXPECT_TRUE(journal.empty());
  ASSERT_TRUE(m.CreateSink(std::string("side")));
  StateMachineState* side = m.CreateNormalState("S", "side");
  Recorder r(&journal);
  side->SetCallbackAsCListner(&r);
  m.ChangeStateForce("S");
  m.ChangeStateForce("B");
  journal.clear();
  m.Update(0.1f);
  // Ticks follow the order of the sinks, not that of the changes: S became current first, yet B in
  // "main" is ticked before it.
  EXPECT_EQ(journal, (std::vector<std::string>{"tick:B", "tick:S"}));
}

TEST(GameStateMachine, Capacity) {
  GameStateMachine m;
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(m.CreateSink("sink" + std::to_string(i)));
  EXPECT_FALSE(m.CreateSink(std::string("seventeenth")));
  // Valid sink ids run from 0 to 15, so 16 is the first one out of range.
  EXPECT_FALSE(m.CreateSinkImpl(16, "x"));
  for (int i = 0; i < 64; ++i)
    ASSERT_NE(m.CreateNormalState("s" + std::to_string(i), "sink0"), nullptr);
  EXPECT_EQ(m.CreateNormalState("s64", "sink0"), nullptr);
  // Ids end at 63. The refusal here is about range, while the next line asks for a valid id that
  // is already in use.
  EXPECT_EQ(m.CreateNormalState(64, 0), nullptr);
  EXPECT_EQ(m.CreateNormalState(3, 0), nullptr);  // occupied
  EXPECT_EQ(m.FindState(uint16_t{64}), nullptr);
  EXPECT_EQ(m.FindSink(uint16_t{0xFFFF}), nullptr);
  // Default names: no padding, no sign.
  EXPECT_EQ(GameStateMachine::GetDefaultStateNameFromId(0), "_def_state_0");
  EXPECT_EQ(GameStateMachine::GetDefaultSinkNameFromId(15), "_def_sink_15");
}

TEST(GameStateMachine, ExplicitIdsComeOffTheFreeList) {
  GameStateMachine m;
  ASSERT_TRUE(m.CreateSink(uint16_t{3}));
  EXPECT_EQ(m.GetSinkNameFromId(3), "_def_sink_3");
  // Taking id 3 explicitly removes it from the middle of the free list and leaves 0 at the front.
  EXPECT_EQ(m.FreeSinkIds().front(), 0);
  ASSERT_NE(m.CreateNormalState(0, 3), nullptr);
  ASSERT_NE(m.CreateNormalState(5, 3), nullptr);
  EXPECT_EQ(m.FindState("_def_state_5")->GetId(), 5);
  StateMachineState* by_name = m.CreateNormalState("named", "_def_sink_3");
  // Ids 0 and 5 are gone by now, so creation by name takes 1, the next at the front. Three of 64
  // ids are then used, which leaves 61.
  EXPECT_EQ(by_name->GetId(), 1);
  EXPECT_EQ(m.FreeStateIds().size(), 61u);
  EXPECT_EQ(m.CreateNormalState(1, 9), nullptr);  // no such sink
}

TEST_F(GameStateMachineTest, DestroyCurrentStateEmptiesSinkAndFreesIdLast) {
  ASSERT_TRUE(m.ChangeStateForce("A"));
  ASSERT_TRUE(m.ChangeStateForce("B"));
  uint16_t b = m.GetStateIdFromName("B");
  journal.clear();
  m.DestroyState("B");
  EXPECT_EQ(journal, (std::vector<std::string>{"quit:B"}));
  EXPECT_EQ(m.FindSink("main")->cur_state_id, kNull);
  // A was the previous state before the call. Destroying the current one clears both ids, unlike
  // SinkToNullState, which keeps the previous one.
  EXPECT_EQ(m.FindSink("main")->previous_state_id, kNull);
  // A, B and C took 0, 1 and 2, so the free list is now 3 to 63 followed by 1. That is why D below
  // does not receive B's old id.
  EXPECT_EQ(m.FreeStateIds().back(), b);
  EXPECT_EQ(m.FindState("B"), nullptr);  // the name maps to an empty slot
  EXPECT_EQ(m.FindSink("main")->contain_state_id_list->size(), 2u);
  // The next state by name takes the lowest free id, not the freed one.
  EXPECT_NE(m.CreateNormalState("D", "main")->GetId(), b);
  m.DestroyState("B");  // nothing left to destroy
}

TEST_F(GameStateMachineTest, ForcedChangeFromAnEntryMovesOnAtOnce) {
  // The nested change runs to its end inside the outer one, so the outer call returns with B
  // already current.
  rec(0).on_enter = [&](StateMachineState*) { m.ChangeStateForce("B"); };
  ASSERT_TRUE(m.ChangeStateForce("A"));
  EXPECT_EQ(Current(), "B");
  EXPECT_EQ(journal, (std::vector<std::string>{"enter:A", "quit:A", "enter:B"}));
  EXPECT_EQ(m.FindSink("main")->previous_state_id, m.GetStateIdFromName("A"));
}

// A state that destroyed itself from its own entry used to be freed while the walk of the entry
// chain still read it.
TEST_F(GameStateMachineTest, StateDestroyedInsideItsOwnCallbackIsSafe) {
  rec(0).on_enter = [&](StateMachineState*) { m.DestroyState("A"); };
  // The change still counts as a success although its target is gone on return: A was entered
  // before its hook destroyed it.
  EXPECT_TRUE(m.ChangeStateForce("A"));
  EXPECT_EQ(m.FindState("A"), nullptr);
  EXPECT_EQ(Current(), "<none>");
  // Destroying the current B runs its quit callback, which asks for the same destruction again.
  // The nested request must not release the state twice.
  rec(1).on_quit = [&](StateMachineState*) { m.DestroyState("B"); };
  ASSERT_TRUE(m.ChangeStateForce("B"));
  m.DestroyState("B");
  EXPECT_EQ(m.FindState("B"), nullptr);
  // The name keeps mapping to its id after the state is gone, which lets the id be looked up here.
  EXPECT_EQ(m.FreeStateIds().back(), m.GetStateIdFromName("B"));
}

TEST_F(GameStateMachineTest, SinkToNullStateExitsCurrent) {
  ASSERT_TRUE(m.ChangeStateForce("C"));
  journal.clear();
  m.SinkToNullState("main");
  EXPECT_EQ(journal, (std::vector<std::string>{"quit:C"}));
  EXPECT_EQ(m.GetSinkRunState(uint16_t{0}), kNull);
  EXPECT_EQ(m.FindSink("main")->previous_state_id, m.GetStateIdFromName("C"));
  // An unknown sink gives no value at all, whereas an existing but empty sink asked by id gives
  // the null id.
  EXPECT_EQ(m.GetSinkRunState(std::string("nope")), std::nullopt);
}

TEST(GameStateMachine, ComposeAndSubStates) {
  GameStateMachine m;
  std::vector<std::string> journal;
  ASSERT_TRUE(m.CreateSink(std::string("main")));
  ASSERT_TRUE(m.CreateSink(std::string("other")));
  StateMachineState* n = m.CreateNormalState("N", "main");
  StateMachineState* p = m.CreateComposeState("P", "main");
  StateMachineState* s1 = m.CreateSubState("S1", "main", "P");
  StateMachineState* s2 = m.CreateSubState("S2", "main", "P");
  ASSERT_TRUE(n && p && s1 && s2);
  EXPECT_EQ(m.CreateSubState("X", "main", "N"), nullptr);   // parent not compose
  EXPECT_EQ(m.CreateSubState("X", "other", "P"), nullptr);  // parent in another sink
  EXPECT_EQ(m.CreateSubState("X", "main", "missing"), nullptr);
  EXPECT_EQ(m.FindSink("main")->contain_state_id_list->size(), 2u);  // subs not listed
  Recorder rn(&journal), rp(&journal), r1(&journal), r2(&journal);
  n->SetCallbackAsCListner(&rn);
  p->SetCallbackAsCListner(&rp);
  s1->SetCallbackAsCListner(&r1);
  s2->SetCallbackAsCListner(&r2);

  // A compose state without running sub: re-enterable, unlocked, its own flag.
  EXPECT_TRUE(p->IsStateReEnter());
  EXPECT_FALSE(p->IsStateLock());
  p->SetSingleActionFlag(0x1, false);
  // Flags start with all bits set, so clearing bit 0x1 turns 0xFFFFFFFF into 0xFFFFFFFE.
  EXPECT_EQ(p->GetActionFlag(), 0xFFFFFFFEu);

  ASSERT_TRUE(m.ChangeStateForce("N"));
  journal.clear();
  // Into a sub-state of a compose state that is not current: old exits, parent then sub enter.
  ASSERT_TRUE(m.ChangeStateForce("S1"));
  EXPECT_EQ(journal, (std::vector<std::string>{"quit:N", "enter:P", "enter:S1"}));
  // The sink names the compose state as current; the running sub-state is recorded in P, and
  // IsInState looks at both levels.
  EXPECT_EQ(m.GetSinkRunState(std::string("main")), "P");
  EXPECT_TRUE(m.IsInState("S1"));
  EXPECT_TRUE(m.IsInState("P"));
  EXPECT_FALSE(m.IsInState("S2"));
  // The walk now reaches S1.
  EXPECT_FALSE(p->IsStateReEnter());
  s1->SetSingleActionFlag(0x2, false);
  // The result is S1's flag alone: bit 0x2 is cleared, while bit 0x1, cleared earlier in P's own
  // flag, reads as set.
  EXPECT_EQ(p->GetActionFlag(), 0xFFFFFFFDu);

  journal.clear();
  m.Update(0.5f);
  EXPECT_EQ(journal, (std::vector<std::string>{"tick:P", "tick:S1"}));

  // Guarded sub change inside the current parent follows S1's out-list.
  journal.clear();
  EXPECT_FALSE(m.ChangeState("S2", false));
  s1->AddOutStateName("S2");
  EXPECT_TRUE(m.ChangeState("S2", false));
  // P itself neither quits nor enters, because both sub-states belong to it.
  EXPECT_EQ(journal, (std::vector<std::string>{"quit:S1", "enter:S2"}));
  EXPECT_EQ(p->GetPreviousSub(), s1->GetId());

  // Leaving the compose state exits innermost first.
  journal.clear();
  ASSERT_TRUE(m.ChangeStateForce("N"));
  EXPECT_EQ(journal, (std::vector<std::string>{"quit:S2", "quit:P", "enter:N"}));

  // Destroying the compose state takes its sub-states with it.
  m.DestroyState("P");
  EXPECT_EQ(m.FindState("S1"), nullptr);
  EXPECT_EQ(m.FindState("S2"), nullptr);
  // N is the sole state left, so 63 of the 64 ids are free again.
  EXPECT_EQ(m.FreeStateIds().size(), 63u);
}

TEST(GameStateMachine, DestroyedRunningSubMakesComposeReEnterableAndUnlocked) {
  GameStateMachine m;
  m.CreateSink(std::string("main"));
  StateMachineState* p = m.CreateComposeState("P", "main");
  StateMachineState* s = m.CreateSubState("S", "main", "P");
  s->SetStateLock(true);
  ASSERT_TRUE(m.ChangeStateForce("S"));
  // P was not locked itself; the answer comes from its running sub-state and changes once S is
  // destroyed.
  EXPECT_TRUE(p->IsStateLock());
  m.DestroyState("S");
  EXPECT_TRUE(p->IsStateReEnter());
  EXPECT_FALSE(p->IsStateLock());
  EXPECT_EQ(p->GetCurRunSub(), kNull);
  EXPECT_TRUE(p->GetSubStateIds().empty());
}

TEST(GameStateMachine, ClearingListenerCallsFree) {
  GameStateMachine m;
  std::vector<std::string> journal;
  m.CreateSink(std::string("main"));
  StateMachineState* a = m.CreateNormalState("A", "main");
  Recorder r(&journal);
  a->SetCallbackAsCListner(&r);
  a->SetCallbackAsCListner(&r);  // re-attaching detaches first
  // The first attachment releases nothing. The second releases the old listener even though it is
  // the same object, hence one call.
  EXPECT_EQ(r.frees, 1);
  a->ClearCallbackInfo();
  EXPECT_EQ(r.frees, 2);
  EXPECT_EQ(a->GetCallbackType(), StateCallbackType::CALLT_NONE);
  m.ChangeStateForce("A");
  EXPECT_TRUE(journal.empty());
}

TEST(GameStateMachine, LuaFunctionAndTableCallbacks) {
  // Declared before the machine and so destroyed after it, because states may still hold
  // references into this Lua state at the end of the test.
  host::lua::State lua;
  lua_State* L = lua.L();
  std::string err;
  ASSERT_TRUE(lua.DoBuffer(R"(
    log = {}
    function fe(n) log[#log + 1] = "enter:" .. n end
    function fx(n, t) log[#log + 1] = "tick:" .. n .. ":" .. t end
    function fq(n) log[#log + 1] = "quit:" .. n end
    tbl = { StateEnter = function(n) log[#log + 1] = "tenter:" .. n end,
            StateUpdate = function(n, t) log[#log + 1] = "ttick:" .. n .. ":" .. t end }
  )",
                           "setup", &err))
      << err;
  int top = lua_gettop(L);
  // Pushes the global, copies it out as a variant and pops it again, which keeps the stack level.
  // A std::get for the wrong type throws.
  auto get = [&](const char* name) {
    lua_getglobal(L, name);
    auto v = host::lua::Stack<host::lua::Value>::Get(L, -1);
    lua_pop(L, 1);
    return v;
  };
  GameStateMachine m;
  m.CreateSink(std::string("main"));
  StateMachineState* a = m.CreateNormalState("A", "main");
  StateMachineState* b = m.CreateNormalState("B", "main");
  a->SetCallbackAsMultiFuctions(std::get<host::lua::FunctionRef>(get("fe")),
                                std::get<host::lua::FunctionRef>(get("fx")),
                                std::get<host::lua::FunctionRef>(get("fq")));
  b->SetCallbackAsTable(std::get<host::lua::TableRef>(get("tbl")));  // no StateQuit field
  m.ChangeStateForce("A");
  m.Update(0.5f);
  m.ChangeStateForce("B");
  m.Update(0.25f);
  m.ChangeStateForce("A");
  // A is the current state here, so the change to B that follows leaves no second "quit:A" in the
  // log.
  a->ClearCallbackInfo();
  m.ChangeStateForce("B");
  ASSERT_TRUE(lua.DoBuffer("result = table.concat(log, ',')", "join", &err)) << err;
  // No "quit:B" stands between the tick of B and the second entry of A, since a missing table
  // field is skipped. The times 0.5 and 0.25 are exact in binary and print without rounding.
  EXPECT_EQ(std::get<std::string>(get("result")),
            "enter:A,tick:A:0.5,quit:A,tenter:B,ttick:B:0.25,enter:A,tenter:B");
  EXPECT_EQ(lua_gettop(L), top);
}

}  // namespace
}  // namespace orv::StateMachine
