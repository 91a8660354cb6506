/*
 * Checks how C++ classes and free functions behave once bound into Lua. The fixture registers
 * Shape, Circle and a few functions with a fresh state before the tests run, then Lua text goes
 * through Run for its error or Number for its value, and both expect the stack depth to come back
 * unchanged. Objects cross as shared pointers, so Lua holds a share of each one, and g_circle is
 * the object that C++ and Lua both reach. Errors that cannot return to a caller land in errors_
 * through the state's sink. The later tests cover function references, calls by name and how long
 * holds last.
 */
#include "host/lua/binder.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/lua/call.h"
#include "host/lua/lua.h"

namespace orv::host::lua {
namespace {

// A small hierarchy: Shape (with a destroyed state) <- Circle.
class Shape {
 public:
  virtual ~Shape() = default;
  explicit Shape(std::string name = "shape") : name_(std::move(name)) {}
  const std::string& GetName() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  virtual double Area() const { return 0; }
  // Only sets the flag. The C++ object stays alive, so a script that still holds it meets the
  // destroyed check and not a dangling pointer.
  void Destroy() { destroyed_ = true; }
  bool IsDestroyed() const { return destroyed_; }
  void Fail() { throw std::runtime_error("shape failure"); }
  static int Count() { return 7; }
  int tag = 3;

 private:
  std::string name_;
  bool destroyed_ = false;
};

class Circle : public Shape {
 public:
  Circle() : Shape("circle") {}
  explicit Circle(double r) : Shape("circle"), r_(r) {}
  // The factor 3 keeps areas whole, so tests can compare exactly: radius 2 gives 3 * 2 * 2 = 12.
  double Area() const override { return 3.0 * r_ * r_; }
  double Grow(double by) { return r_ += by; }
  std::string Grow2(const std::string& s) { return "text:" + s; }
  double Scale(double a, double b) { return r_ * a * b; }
  std::shared_ptr<Circle> Twin() { return std::make_shared<Circle>(r_); }
  double Radius() const { return r_; }
  void SetRadius(double r) { r_ = r; }
  // Compares addresses, so it is true only if the binding passes the very object and not a copy
  // with an equal radius.
  bool Same(const Circle& other) const { return &other == this; }
  int Call(const std::function<int(int)>& f) { return f(static_cast<int>(r_)); }

 private:
  double r_ = 1;
};

// Counts as one owner in the use counts below, so a test that swaps it also changes who keeps the
// old circle alive.
std::shared_ptr<Circle> g_circle;
std::shared_ptr<Circle> GetCircle() { return g_circle; }
int Sum(const std::vector<int>& v) {
  int s = 0;
  for (int x : v) s += x;
  return s;
}

// Each value plus its key's length, so that converted number keys are seen.
int SumKeyed(const std::map<std::string, int>& m) {
  int s = 0;
  for (const auto& [k, v] : m) s += v + static_cast<int>(k.size());
  return s;
}
std::map<std::string, int> Keyed() { return {{"a", 1}, {"bb", 2}}; }

class BinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.SetErrorSink([this](std::string_view e) { errors_.emplace_back(e); });
    Binder b(L());
    b.Class<Shape>("Shape")
        .Property<&Shape::GetName, &Shape::SetName>("name")
        .Property<&Shape::tag>("tag")
        .Method<&Shape::Area>("Area")
        .Method<&Shape::Fail>("Fail")
        .Static<&Shape::Count>("Count")
        .Enum("Kind", {{"Round", 1}, {"Square", 2}});
    // Area, Fail, Count, name and tag are not bound again here; Circle reaches them through
    // Base<Shape>. Three different C++ methods share the Lua name Grow and form one overload set,
    // so Scale exists in Lua only under that name.
    b.Class<Circle>("Circle")
        .Base<Shape>()
        .Constructor<>()
        .Constructor<double>()
        .Method<&Circle::Grow>("Grow")
        .Method<&Circle::Grow2>("Grow")
        .Method<&Circle::Scale>("Grow")
        .Method<&Circle::Twin>("Twin")
        .Method<&Circle::Same>("Same")
        .Method<&Circle::Call>("Call")
        .Property<&Circle::Radius, &Circle::SetRadius>("radius");
    b.Function<&GetCircle>("GetCircle")
        .Function<&Sum>("Sum")
        .Function<&SumKeyed>("SumKeyed")
        .Function<&Keyed>("Keyed");
    g_circle = std::make_shared<Circle>(2.0);
  }
  // Drops the C++ share while the Lua state still exists, since fixture members are destroyed
  // after TearDown.
  void TearDown() override { g_circle.reset(); }

  lua_State* L() { return state_.L(); }
  // Runs code; returns the error text or "" on success.
  std::string Run(const std::string& code) {
    StackGuard guard(L());
    std::string error;
    bool ok = state_.DoBuffer(code, "=test", &error);
    // Holds for failing code too: the error text comes back through the string and must not stay
    // on the stack.
    EXPECT_EQ(guard.Delta(), 0) << code;
    return ok ? "" : error;
  }
  // Puts "return" in front and asks for one result, so the argument has to be an expression. The
  // value is popped before the depth is compared.
  double Number(const std::string& expr) {
    StackGuard guard(L());
    std::string error;
    EXPECT_TRUE(state_.DoBuffer("return " + expr, "=test", &error, 1)) << error;
    double v = lua_tonumber(L(), -1);
    lua_pop(L(), 1);
    EXPECT_EQ(guard.Delta(), 0);
    return v;
  }

  State state_;
  std::vector<std::string> errors_;
};

TEST_F(BinderTest, MethodsPropertiesStaticsAndBases) {
  // Area is bound on Shape only, yet the virtual call reaches Circle::Area and gives 12, where
  // Shape::Area would give 0.
  EXPECT_EQ(Number("Circle.New(2):Area()"), 12);
  EXPECT_EQ(Number("Circle.New().radius"), 1);
  // An assignment is a statement in Lua, so it is wrapped in a function called on the spot to fit
  // Number.
  EXPECT_EQ(Number("(function() local c = Circle.New(1); c.radius = 4; return c.radius end)()"), 4);
  EXPECT_EQ(Number("Circle.Count()"), 7);  // inherited static
  EXPECT_EQ(Number("Shape.Kind.Square"), 2);
  EXPECT_EQ(Run("local c = Circle.New(); c.name = 'x'; assert(c.name == 'x'); c.tag = 9;"
                "assert(c.tag == 9)"),
            "");
  // A derived object reached through its base class's method table.
  EXPECT_EQ(Number("Shape.Area(Circle.New(1))"), 3);
}

TEST_F(BinderTest, OverloadsByCountAndType) {
  // One argument fits both Grow(double) and Grow2(string), so the type decides: 2 gives 1 + 2 = 3,
  // while 'a' gives the text. Two arguments pick Scale, 2 * 2 * 3 = 12.
  EXPECT_EQ(Number("Circle.New(1):Grow(2)"), 3);
  EXPECT_EQ(Run("assert(Circle.New(1):Grow('a') == 'text:a')"), "");
  EXPECT_EQ(Number("Circle.New(2):Grow(2, 3)"), 12);
  // The count in the message leaves out self, so this call reports 3 and not 4.
  std::string e = Run("Circle.New(1):Grow(1, 2, 3)");
  EXPECT_NE(e.find("no overload for method 'Grow' takes '3' arguments"), std::string::npos) << e;
}

TEST_F(BinderTest, SameObjectIsSameLuaValue) {
  EXPECT_EQ(Run("assert(GetCircle() == GetCircle()); local t = GetCircle():Twin();"
                "assert(t ~= GetCircle()); assert(GetCircle():Same(GetCircle()))"),
            "");
  // Pushed through a base pointer first, the object keeps one userdata.
  lua_State* L = state_.L();
  StackGuard guard(L);
  // The raw comparison bypasses any __eq metamethod, so both pushes must yield one userdata
  // although the static pointer types differ.
  PushObject(L, std::static_pointer_cast<Shape>(g_circle));
  PushObject(L, g_circle);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(BinderTest, DestroyedObjectRaisesClassMethod) {
  // c is a global on purpose: each Run is its own chunk, and a local would be gone before the
  // later checks.
  EXPECT_EQ(Run("c = GetCircle(); assert(not IsNull(c))"), "");
  g_circle->Destroy();
  std::string e = Run("return c:Grow(1)");
  // The part before the colon names the class that binds the member, and the end names the
  // object's own class. Grow is bound on Circle, so both agree here; Area further down gives
  // "Shape.Area" with "destroyed Circle".
  EXPECT_NE(e.find("Circle.Grow: attempt to use a destroyed Circle"), std::string::npos) << e;
  e = Run("return c.radius");
  EXPECT_NE(e.find("Circle.radius: attempt to use a destroyed Circle"), std::string::npos) << e;
  EXPECT_EQ(Run("assert(IsNull(c)); assert(IsNull(nil))"), "");

  // A released hold behaves the same.
  auto other = std::make_shared<Circle>(1.0);
  g_circle = other;
  EXPECT_EQ(Run("d = GetCircle()"), "");
  // Only Lua's share goes. other and g_circle still own the circle and its destroyed flag was
  // never set, so the error comes from the released hold alone.
  EXPECT_TRUE(ReleaseObject(L(), other.get()));
  e = Run("d:Area()");
  EXPECT_NE(e.find("Shape.Area: attempt to use a destroyed Circle"), std::string::npos) << e;
}

TEST_F(BinderTest, TheObjectTableCountsHeldObjectsByClass) {
  // The global table keeps its entries reachable, so a collection cannot lower the count. It holds
  // g_circle twice and two new circles, which makes three objects.
  EXPECT_EQ(Run("held = {GetCircle(), GetCircle(), Circle.New(1), Circle.New(2)}"), "");
  auto released = std::make_shared<Circle>(3.0);
  PushObject(L(), std::static_pointer_cast<Shape>(released));
  // The global keeps the userdata alive, so its absence from the count is due to the release and
  // not to collection.
  lua_setglobal(L(), "gone");
  EXPECT_TRUE(ReleaseObject(L(), released.get()));
  // The same object twice is one entry; a released hold is left out.
  EXPECT_EQ(CountHeldObjects(L()), (std::vector<std::pair<std::string, int>>{{"Circle", 3}}));
  PushObject(L(), std::make_shared<Shape>());
  lua_setglobal(L(), "shape");
  EXPECT_EQ(CountHeldObjects(L()),
            (std::vector<std::pair<std::string, int>>{{"Circle", 3}, {"Shape", 1}}));
}

TEST_F(BinderTest, ErrorsBecomeLuaErrors) {
  struct Case {
    const char* code;
    const char* expected;
  };
  // Circle.Grow(3, 1) is called with a dot, so 3 takes the place of self and only one argument is
  // counted. The Scale row reads a nil member, and Lua itself raises that error, so the loop
  // checks it separately.
  const Case cases[] = {
      {"Circle.New(1):Fail()", "Shape.Fail: shape failure"},
      {"Circle.New(1):Same(3)", "bad argument #1 to 'Circle.Same' (Circle expected, got number)"},
      {"Circle.New(1).Scale()", "no overload for method 'Grow'"},
      {"Circle.Grow(3, 1)", "no overload for method 'Grow' takes '1' arguments"},
      {"Circle.New(1).nope = 1", "Circle: no writable property 'nope'"},
      {"Sum(5)", "bad argument #1 to 'Sum' (table expected, got number)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::string e = Run(c.code);
    if (std::string(c.code) == "Circle.New(1).Scale()") {
      EXPECT_NE(e.find("attempt to call"), std::string::npos) << e;  // unknown member is nil
      continue;
    }
    EXPECT_NE(e.find(c.expected), std::string::npos) << e;
  }
  // Errors raised inside the pcall still carry the script position.
  EXPECT_NE(Run("Circle.New(1):Fail()").find("test:1:"), std::string::npos);
}

TEST_F(BinderTest, CallbacksAndContainers) {
  EXPECT_EQ(Number("Sum({1, 2, 3})"), 6);
  // Keyed tables both ways; number keys convert without derailing the walk of the table.
  EXPECT_EQ(Number("SumKeyed({a = 1, [10] = 3, [2.5] = 0})"), 10);
  EXPECT_EQ(Number("Keyed().bb + Keyed().a"), 3);
  EXPECT_NE(Run("SumKeyed({a = 'x'})"), "");
  EXPECT_EQ(Number("Circle.New(5):Call(function(r) return r * 2 end)"), 10);
  // A Lua error inside a callback is reported and the C++ side gets the default.
  EXPECT_EQ(Number("Circle.New(5):Call(function(r) error('cb') end)"), 0);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("cb"), std::string::npos);
  EXPECT_NE(errors_[0].find("stack traceback"), std::string::npos);
}

TEST_F(BinderTest, FunctionReferences) {
  ASSERT_EQ(Run("acc = 0; function add(n) acc = acc + n; return acc end;"
                "function bad() error('boom') end"),
            "");
  StackGuard guard(L());
  lua_getglobal(L(), "add");
  // FromStack leaves the function on the stack, which is why two values are popped after both
  // references are made.
  FunctionRef add = FunctionRef::FromStack(L(), -1);
  lua_getglobal(L(), "bad");
  FunctionRef bad = FunctionRef::FromStack(L(), -1);
  lua_pop(L(), 2);
  EXPECT_TRUE(add.Call(2));
  // acc is already 2 from the call before, so adding 3 returns 5.
  EXPECT_EQ(add.Invoke<int>(3), 5);
  EXPECT_FALSE(bad.Call());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("boom"), std::string::npos);
  // Call reports to the sink and returns false, while CallOrThrow throws and reports nothing; the
  // count checked below is still 1.
  EXPECT_THROW(bad.CallOrThrow(), LuaError);

  FunctionRef copy = add;
  add.Release();
  EXPECT_FALSE(add.IsSet());
  EXPECT_FALSE(copy.Call(1));  // copies share the released reference
  EXPECT_EQ(errors_.size(), 1u);

  lua_getglobal(L(), "add");
  FunctionRef later = FunctionRef::FromStack(L(), -1);
  lua_pop(L(), 1);
  // The handle is unset at once, but the registry reference waits in the core's deferred list
  // until the state releases it.
  later.ReleaseDeferred();
  EXPECT_FALSE(later.IsSet());
  EXPECT_EQ(state_.core()->deferred.size(), 1u);
  state_.ReleaseDeferred();
  EXPECT_TRUE(state_.core()->deferred.empty());
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(BinderTest, CallByNameRaisesAndReportsMissing) {
  ASSERT_EQ(
      Run("T = { f = function(a, b) return a + b, 'x' end, g = function() error('bad') end }"), "");
  StackGuard guard(L());
  // The dotted name is looked up from the globals. Both results come back as variants, 2 + 3 as a
  // double and 'x' as a string.
  auto r = CallByNameResults(L(), "T.f", 2, 3);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ(std::get<double>((*r)[0]), 5);
  EXPECT_EQ(std::get<std::string>((*r)[1]), "x");
  EXPECT_FALSE(CallByName(L(), "T.missing"));
  EXPECT_FALSE(CallByName(L(), "Nope.f"));
  // A missing name only returns false, whether the table or the field is absent; an error inside a
  // function that was found throws.
  EXPECT_THROW(CallByName(L(), "T.g"), LuaError);
  EXPECT_EQ(guard.Delta(), 0);
}

TEST_F(BinderTest, ReferencesOutlivingTheStateReleaseNothing) {
  // Declared outside the block so that it outlives s, whose end must leave it unset and harmless
  // to call or destroy.
  FunctionRef ref;
  {
    State s;
    luaL_dostring(s.L(), "function f() end");
    lua_getglobal(s.L(), "f");
    ref = FunctionRef::FromStack(s.L(), -1);
    lua_pop(s.L(), 1);
    EXPECT_TRUE(ref.IsSet());
  }
  EXPECT_FALSE(ref.IsSet());
  EXPECT_FALSE(ref.Call());
}

TEST_F(BinderTest, CollectedUserdataDropsTheHold) {
  auto c = std::make_shared<Circle>(1.0);
  g_circle = c;
  EXPECT_EQ(Run("local x = GetCircle()"), "");
  EXPECT_EQ(c.use_count(), 3);  // test, g_circle, Lua
  // x was local to a finished chunk, so a full collection finds its userdata unreachable and its
  // finalizer gives up Lua's share.
  lua_gc(L(), LUA_GCCOLLECT, 0);
  EXPECT_EQ(c.use_count(), 2);
}

}  // namespace
}  // namespace orv::host::lua
