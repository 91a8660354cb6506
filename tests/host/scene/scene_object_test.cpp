/*
 * Exercises scene objects and their components from creation to destruction: lookup, cloning,
 * templates, messages, layers and scene changes. Small component types defined here each stand for
 * one behaviour, such as copying themselves, relying on the registry or refusing a second of their
 * kind. The fixture resets the host, the log and the registry, then collects everything logged
 * above the plain level, so many tests count the entries in `logged_` to prove that a refusal was
 * reported exactly once. Tests that hand components a pointer to a local must have those
 * components gone, or the host reset, before the local ends. The last part checks lookups by type
 * through an interface.
 */
#include "host/scene/scene_object.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/log/host_log.h"
#include "host/loop/host.h"
#include "host/scene/component_registry.h"
#include "host/scene/layer_mask.h"
#include "host/scene/scene_manager.h"

namespace orv::host {
namespace {

// A component with state that its clone hook copies, and events it records.
struct Health : Component {
  int hp = 10;
  // Not owned. Copies share the pointer, so the vector must outlive every component that may still
  // run OnDestroy.
  std::vector<std::string>* events = nullptr;
  Health() = default;
  Health(const Health&) = default;
  // Copying the whole object carries over `hp` and `events`, which is what sets this type apart
  // from Marker when a tree is instantiated.
  std::shared_ptr<Component> Clone() const override { return std::make_shared<Health>(*this); }
  void OnDestroy() override {
    // The component's name() is the name of its object, so entries read like "a:OnDestroy".
    if (events) events->push_back(name() + ":OnDestroy");
  }
  // The return value says whether the message was handled; SendMessage reports a missing receiver
  // when no component returns true.
  bool OnMessage(std::string_view method, const std::string& arg) override {
    if (method == "Damage") {
      // std::stoi throws on text that is not a number. The message test relies on this to get a
      // throwing receiver.
      hp -= std::stoi(arg);
      return true;
    }
    return false;
  }
};

// Relies on the registry for its copy (fields back at their defaults).
struct Marker : Component {
  int value = 1;
};

// Neither registered nor with a clone hook.
struct Unknown : Component {};

// One per object, counting its kinds; a Wheel needs a Body and a Marker.
struct Body : Component {
  // IsKind also matches derived types, and HeavyBody inherits this check, so a Body and a
  // HeavyBody exclude each other as well.
  bool ConflictsWith(const Component& existing) const override { return IsKind<Body>(existing); }
};
struct HeavyBody : Body {};
struct Wheel : Component {
  // The order of this list is the order in which missing companions are added, ahead of the wheel
  // itself.
  std::vector<RequiredComponent> RequiredComponents() const override {
    return {Requires<Body>(), Requires<Marker>()};
  }
};

class SceneObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host::Reset();
    HostLog::Reset();
    HostLog::SetConsoleEnabled(false);
    // Only Marker is registered afterwards, so that Unknown stays unknown to the registry.
    ComponentRegistry::Clear();
    ComponentRegistry::Register<Marker>("Marker");
    // The subscriber captures `this`, so TearDown must reset the log before the fixture goes away.
    // Plain Log entries are skipped; warnings and errors are kept.
    HostLog::Subscribe([this](std::string_view text, std::string_view, LogType t) {
      if (t != LogType::Log) logged_.emplace_back(text);
    });
  }
  void TearDown() override {
    Host::Reset();
    HostLog::Reset();
    ComponentRegistry::Clear();
  }
  // Passing false keeps the local position, so a child's local values don't change when it is
  // attached.
  static std::shared_ptr<SceneObject> Child(const std::shared_ptr<SceneObject>& parent,
                                            const std::string& name) {
    auto o = SceneObject::Create(name);
    o->transform()->SetParent(parent->transform(), false);
    return o;
  }
  std::vector<std::string> logged_;
};

TEST_F(SceneObjectTest, InstanceIdsAreUniqueAndNeverReused) {
  // Each round adds three ids, for the object, its component and its transform. The set outlives
  // the rounds, so an id handed out again after a destroy and a host reset would fail to insert.
  std::set<int> ids;
  for (int round = 0; round < 3; ++round) {
    auto o = SceneObject::Create("o");
    auto c = o->AddComponent<Marker>();
    EXPECT_TRUE(ids.insert(o->GetInstanceID()).second);
    EXPECT_TRUE(ids.insert(c->GetInstanceID()).second);
    EXPECT_TRUE(ids.insert(o->transform()->GetInstanceID()).second);
    Object::DestroyImmediate(o);
    Host::Reset();
  }
}

TEST_F(SceneObjectTest, ADestroyedObjectAnswersAsAbsentEverywhere) {
  auto root = SceneObject::Create("root");
  auto child = Child(root, "child");
  auto marker = child->AddComponent<Marker>();
  root->SetTag("Player");
  Object::Destroy(root);
  // Until the end of the frame it is still there.
  EXPECT_TRUE(Alive(root));
  // Destroy only marks the object; the child, too, can be found until the frame has run.
  EXPECT_EQ(SceneObject::Find("child"), child);
  Host::Frame(0.02);
  // The values are computed while the array is built, after the frame, so each row holds the state
  // once the destruction has been carried out.
  struct Case {
    const char* what;
    bool present;
  } cases[] = {
      {"the object", Alive(root)},
      {"its child", Alive(child)},
      {"the child's component", Alive(marker)},
      {"Find by name", Alive(SceneObject::Find("child"))},
      {"Find by tag", Alive(SceneObject::FindWithTag("Player"))},
      {"GetComponent", Alive(child->GetComponent<Marker>())},
      {"the component's object", Alive(marker->gameObject())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.present);
  }
  EXPECT_TRUE(IsNull(root));
  EXPECT_TRUE(root != nullptr);  // still allocated: only presence tests see it as gone
  EXPECT_EQ(SceneManager::objectCount(), 0);
}

TEST_F(SceneObjectTest, DestroyRemovesChildrenAndRunsTheirOnDestroy) {
  std::vector<std::string> events;
  auto root = SceneObject::Create("root");
  auto a = Child(root, "a");
  auto b = Child(a, "b");
  // All three components write to one vector, so the order of events across objects can be
  // checked.
  for (auto& o : {root, a, b}) o->AddComponent<Health>()->events = &events;
  Object::DestroyImmediate(a);
  // The parent's event comes before the child's, and the root, which was not destroyed, adds none.
  EXPECT_EQ(events, (std::vector<std::string>{"a:OnDestroy", "b:OnDestroy"}));
  EXPECT_EQ(root->transform()->childCount(), 0);
  EXPECT_FALSE(Alive(b));
  EXPECT_TRUE(Alive(root));
  // Destroying a component leaves its object; destroying a Transform is refused.
  auto h = root->GetComponent<Health>();
  Object::DestroyImmediate(h);
  EXPECT_EQ(root->GetComponent<Health>(), nullptr);
  Object::Destroy(root->transform());
  Host::Frame(0.02);
  EXPECT_TRUE(Alive(root->transform()));
  // The one entry is the refusal to destroy the Transform; removing Health logged nothing.
  EXPECT_EQ(logged_.size(), 1u);
}

TEST_F(SceneObjectTest, InstantiateCopiesTheTreeThroughCloneHooks) {
  auto original = SceneObject::Create("Hero");
  original->SetTag("Player");
  original->SetLayer(5);
  original->transform()->SetLocalPosition({1, 2, 3});
  auto hp = original->AddComponent<Health>();
  hp->hp = 42;
  // Set away from its default of 1, so that a copied value, 7, can be told from a fresh component.
  original->AddComponent<Marker>()->value = 7;
  original->AddComponent<Unknown>();
  auto weapon = Child(original, "Weapon");
  weapon->transform()->SetLocalPosition({0, 1, 0});
  Child(weapon, "Blade")->SetActive(false);

  auto copy = Object::Instantiate(original);
  ASSERT_TRUE(Alive(copy));
  EXPECT_EQ(copy->name(), "Hero(Clone)");
  EXPECT_NE(copy->GetInstanceID(), original->GetInstanceID());
  EXPECT_EQ(copy->tag(), "Player");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
  EXPECT_EQ(copy->GetComponent<Health>()->hp, 42);  // copied by its hook
  EXPECT_NE(copy->GetComponent<Health>(), hp);
  EXPECT_EQ(copy->GetComponent<Marker>()->value, 1);  // fresh from the registry
  EXPECT_EQ(copy->GetComponent<Unknown>(), nullptr);  // left out, with a warning
  // The single warning is for Unknown; neither Health nor Marker causes one.
  EXPECT_EQ(logged_.size(), 1u);
  auto copied_weapon = copy->transform()->Find("Weapon");
  ASSERT_TRUE(Alive(copied_weapon));
  EXPECT_EQ(copied_weapon->name(), "Weapon");  // only the root gets the suffix
  // World position is the root's (1, 2, 3) plus the weapon's local (0, 1, 0), since nothing is
  // rotated or scaled.
  EXPECT_EQ(copied_weapon->position(), Vector3(1, 3, 3));
  auto blade = copy->transform()->Find("Weapon/Blade");
  ASSERT_TRUE(Alive(blade));
  EXPECT_FALSE(blade->sceneObject()->activeSelf());
  // Editing the copy leaves the original alone.
  copy->GetComponent<Health>()->hp = 1;
  EXPECT_EQ(hp->hp, 42);

  // Under a parent the local values are kept, unless world space is asked for.
  auto holder = SceneObject::Create("Holder");
  holder->transform()->SetPosition({10, 0, 0});
  // The copy keeps its local (1, 2, 3) below a holder at (10, 0, 0), which gives (11, 2, 3). With
  // world space asked for, the next check gets (1, 2, 3) unchanged.
  EXPECT_EQ(Object::Instantiate(original, holder->transform())->transform()->position(),
            Vector3(11, 2, 3));
  EXPECT_EQ(Object::Instantiate(original, holder->transform(), true)->transform()->position(),
            Vector3(1, 2, 3));
}

TEST_F(SceneObjectTest, TemplatesStayOutOfTheSceneUntilInstantiated) {
  struct Waker : Component {
    // A pointer to the test's counter, shared by the template's component and its clone, so a
    // wake-up of either one is counted.
    int* awakes;
    explicit Waker(int* a = nullptr) : awakes(a) {}
    Waker(const Waker&) = default;
    std::shared_ptr<Component> Clone() const override { return std::make_shared<Waker>(*this); }
    void Awake() override { ++*awakes; }
  };
  int awakes = 0;
  auto tmpl = SceneObject::CreateTemplate("Tree");
  tmpl->AddComponent<Waker>(&awakes);
  EXPECT_EQ(awakes, 0);
  EXPECT_FALSE(tmpl->activeInHierarchy());
  EXPECT_EQ(SceneObject::Find("Tree"), nullptr);
  auto tree = Object::Instantiate(tmpl);
  // The template's own component still has not woken, so this one call comes from the copy.
  EXPECT_EQ(awakes, 1);
  EXPECT_TRUE(tree->activeInHierarchy());
  EXPECT_EQ(SceneObject::Find("Tree(Clone)"), tree);
}

TEST_F(SceneObjectTest, FindByNamePathAndTag) {
  auto ui = SceneObject::Create("UI");
  auto panel = Child(ui, "Panel");
  auto button = Child(panel, "Button");
  auto other = SceneObject::Create("Other");
  auto other_button = Child(other, "Button");
  auto cam = SceneObject::Create("Camera");
  cam->SetTag("MainCamera");
  // Has the same tag as the camera but is inactive, so the tag lookups below must skip it and
  // return one object.
  auto hidden = SceneObject::Create("Hidden");
  hidden->SetTag("MainCamera");
  hidden->SetActive(false);
  struct Case {
    std::string query;
    std::shared_ptr<SceneObject> want;
  } cases[] = {
      {"Button", button},  // first in root order, depth first
      {"Panel/Button", button},     {"Other/Button", other_button},
      {"/UI/Panel/Button", button}, {"/Panel/Button", nullptr},  // anchored at a root
      {"UI/Button", nullptr},       {"Hidden", nullptr},         // inactive objects are not found
      {"Missing", nullptr},
  };
  // A path without a leading slash may start at any depth, as "Panel/Button" does, except that the
  // case "UI/Button" fails because each step must be a direct child. With a leading slash the
  // first name must be a root.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(SceneObject::Find(c.query), c.want);
  }
  EXPECT_EQ(SceneObject::FindWithTag("MainCamera"), cam);
  EXPECT_EQ(SceneObject::FindGameObjectsWithTag("MainCamera").size(), 1u);
  EXPECT_EQ(SceneObject::FindWithTag("Nothing"), nullptr);
  // Here the path is relative to the transform and leaves out its own name.
  EXPECT_EQ(ui->transform()->Find("Panel/Button")->sceneObject(), button.get());
  EXPECT_EQ(ui->transform()->Find("Panel/Nope"), nullptr);
}

TEST_F(SceneObjectTest, KeptObjectsSurviveASceneChange) {
  std::vector<std::string> events;
  auto driver = SceneObject::Create("Driver");
  driver->AddComponent<Health>()->events = &events;
  auto level = SceneObject::Create("Level");
  level->AddComponent<Health>()->events = &events;
  auto child = Child(driver, "Child");
  Object::DontDestroyOnLoad(child);  // only roots can be kept: a warning, nothing kept
  // Passing a component keeps the object it sits on. The child then survives as part of the
  // driver's tree, although the request for the child itself was refused.
  Object::DontDestroyOnLoad(driver->GetComponent<Health>());
  SceneManager::LoadScene("Town");
  EXPECT_EQ(SceneManager::activeSceneName(), "Town");
  EXPECT_TRUE(Alive(driver));
  EXPECT_TRUE(Alive(child));
  EXPECT_FALSE(Alive(level));
  // Only the level was destroyed; an entry for the driver would mean it was torn down and not
  // carried over.
  EXPECT_EQ(events, (std::vector<std::string>{"Level:OnDestroy"}));
  EXPECT_EQ(logged_.size(), 1u);
  Host::Reset();  // while `events` still exists
}

TEST_F(SceneObjectTest, SendMessageByMethodName) {
  auto o = SceneObject::Create("GameMain");
  auto h = o->AddComponent<Health>();
  o->AddComponent<Marker>();
  EXPECT_TRUE(o->SendMessage("Damage", "3"));
  // Health starts at 10 and takes 3. Marker, which has no handler, does not get in the way.
  EXPECT_EQ(h->hp, 7);
  EXPECT_FALSE(o->SendMessage("Heal", "1", SendMessageOptions::DontRequireReceiver));
  EXPECT_TRUE(logged_.empty());
  // Same message as above without the option, so this time the missing receiver is logged.
  EXPECT_FALSE(o->SendMessage("Heal", "1"));
  EXPECT_EQ(logged_, (std::vector<std::string>{"SendMessage Heal has no receiver!"}));
  // A throwing receiver is logged, not propagated.
  EXPECT_NO_THROW(o->SendMessage("Damage", "not a number"));
}

TEST_F(SceneObjectTest, ComponentTypesByName) {
  auto o = SceneObject::Create("o");
  auto m = o->AddComponent("Marker");
  ASSERT_TRUE(Alive(m));
  EXPECT_EQ(o->GetComponent("Marker"), m);
  // The Transform is found by name although the fixture registers only Marker.
  EXPECT_EQ(o->GetComponent("Transform"), o->transform());
  EXPECT_EQ(ComponentRegistry::NameOf(*m), "Marker");
  EXPECT_EQ(o->AddComponent("NoSuchType"), nullptr);
  EXPECT_EQ(logged_.size(), 1u);
  // The Transform and the Marker; the failed add by an unknown name left nothing behind.
  EXPECT_EQ(o->components().size(), 2u);  // Transform first
  EXPECT_EQ(o->components()[0], o->transform());
}

TEST_F(SceneObjectTest, LayersAndTheirNames) {
  auto o = SceneObject::Create("o");
  o->SetLayer(40);
  // 40 is out of range, since a layer has to fit as one bit in the mask, so the old layer stays
  // and one message is logged.
  EXPECT_EQ(o->layer(), 0);
  EXPECT_EQ(logged_.size(), 1u);
  EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  LayerMask::SetLayerName(8, "Model");
  EXPECT_EQ(LayerMask::LayerToName(8), "Model");
  // Layers 0 and 8 give 1 + 256 = 257; a name without a layer adds no bit.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Model", "Nope"}), (1 << 0) | (1 << 8));
}

TEST_F(SceneObjectTest, RequiredComponentsComeFirstAndOnePerObjectKindsRefuseASecond) {
  auto car = SceneObject::Create("car");
  auto wheel = car->AddComponent<Wheel>();
  ASSERT_TRUE(wheel);
  // One request yields four components: the Transform, then Body and Marker in the order Wheel
  // lists them, then the wheel.
  ASSERT_EQ(car->components().size(), 4u);
  EXPECT_TRUE(std::dynamic_pointer_cast<Body>(car->components()[1]));
  EXPECT_TRUE(std::dynamic_pointer_cast<Marker>(car->components()[2]));
  EXPECT_EQ(car->components()[3], wheel);
  // Present companions are used; a second wheel adds nothing else.
  EXPECT_TRUE(car->AddComponent<Wheel>());
  // Only the second wheel was added. Wheel itself has no conflict rule, so two may share an
  // object.
  EXPECT_EQ(car->components().size(), 5u);
  EXPECT_TRUE(logged_.empty());

  // A second Body, also of a derived kind, is refused with an error and gives null.
  EXPECT_FALSE(car->AddComponent<Body>());
  // Refused through the check inherited from Body, which finds the Body already there.
  EXPECT_FALSE(car->AddComponent<HeavyBody>());
  ASSERT_EQ(logged_.size(), 2u);
  EXPECT_NE(logged_[0].find("Can't add component 'Body' to 'car'"), std::string::npos);
  EXPECT_EQ(car->GetComponents<Body>().size(), 1u);
  // Once the first is gone, another may come.
  Object::DestroyImmediate(car->GetComponent<Body>());
  // DestroyImmediate took the Body off at once, so the conflict is gone without waiting for a
  // frame.
  EXPECT_TRUE(car->AddComponent<HeavyBody>());
}

}  // namespace
}  // namespace orv::host

namespace orv::host {
namespace {

// Lookups by type answer from a cache of casts per dynamic type; an interface that lies at an
// offset inside its component, and a type met before as "not a T", must still come out right.
struct Named {
  virtual ~Named() = default;
  virtual std::string Label() const = 0;
};
struct Plain : Component {};
// Named is the second base, so its part lies at a different address from the Component part. A
// lookup that reused the component's address would return a wrong pointer.
struct Tagged : Component, Named {
  explicit Tagged(std::string t = "") : tag(std::move(t)) {}
  std::string Label() const override { return tag; }
  std::string tag;
};

TEST(CachedCast, FindsInterfacesAtTheirOffsetAndRemembersMisses) {
  Host::Reset();
  auto a = SceneObject::Create("a");
  a->AddComponent<Plain>();
  auto b = SceneObject::Create("b");
  b->AddComponent<Plain>();
  auto tagged = b->AddComponent<Tagged>();
  tagged->tag = "b";
  // The first round meets each type for the first time and the later ones repeat the same lookups,
  // so a remembered hit and a remembered miss are both tested.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a->GetComponent<Named>(), nullptr);
    auto named = b->GetComponent<Named>();
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Label(), "b");
    // Compares raw addresses: the static_cast to Named applies the right offset, and the lookup
    // must arrive at the same place.
    EXPECT_EQ(static_cast<void*>(named.get()), static_cast<void*>(static_cast<Named*>(tagged.get())));
    EXPECT_EQ(b->GetComponents<Component>().size(), 3u);  // the transform and both components
    EXPECT_EQ(b->GetComponents<Tagged>().size(), 1u);
  }
  Host::Reset();
}

}  // namespace
}  // namespace orv::host
