// TWavePlayer: its flag word, its published properties, and how Play, Stop
// and Active behave against a working audio device.
#include "WavePlay.h"

#include "sound_support.h"

#include <QMetaProperty>

#include <memory>

using namespace soundtest;

namespace {

struct FlagCase {
    bool stopOthers, waitToStop, loop;
    unsigned flags;
};

} // namespace

TEST(WavePlayerFlags, FlagWordForEveryCombination)
{
    const FlagCase cases[] = {
        {false, false, false, 0x15},                             // NOSTOP | MEMORY | ASYNC
        {false, true, false, 0x14},                              // NOSTOP | MEMORY | SYNC
        {false, false, true, 0x1D},                              // NOSTOP | LOOP | MEMORY | ASYNC
        {false, true, true, 0x1C},   {true, false, false, 0x05}, // MEMORY | ASYNC
        {true, true, false, 0x04},                               // MEMORY | SYNC
        {true, false, true, 0x0D},   {true, true, true, 0x0C},
    };
    for (const FlagCase& c : cases) {
        TWavePlayer p(nullptr);
        p.SetStopOthers(c.stopOthers);
        p.SetWaitToStop(c.waitToStop);
        p.SetLoop(c.loop);
        EXPECT_EQ(p.FlagWord(), c.flags) << "StopOthers=" << c.stopOthers << " WaitToStop=" << c.waitToStop
                                         << " Loop=" << c.loop;
    }
}

TEST(WavePlayerProperties, PublishedInOrderAndClearAtCreation)
{
    QObject owner;
    auto* p = new TWavePlayer(&owner);
    EXPECT_EQ(p->parent(), &owner);
    const QMetaObject* mo = p->metaObject();
    const char* names[] = {"Active", "StopOthers", "WaitToStop", "Loop", "Sound"};
    ASSERT_EQ(mo->propertyCount() - mo->propertyOffset(), 5);
    for (int i = 0; i < 5; ++i) {
        const QMetaProperty prop = mo->property(mo->propertyOffset() + i);
        EXPECT_STREQ(prop.name(), names[i]);
        EXPECT_TRUE(prop.isWritable()) << names[i];
    }
    for (const char* flag : {"Active", "StopOthers", "WaitToStop", "Loop"})
        EXPECT_EQ(p->property(flag), QVariant(false)) << flag;
    EXPECT_TRUE(p->GetSound().isEmpty());

    // The plain flags are stored as written; Sound takes a whole image.
    EXPECT_TRUE(p->setProperty("Loop", true));
    EXPECT_TRUE(p->GetLoop());
    EXPECT_TRUE(p->setProperty("Sound", Click()));
    EXPECT_EQ(p->GetSound(), Click());
    p->LoadData(Roar());
    EXPECT_EQ(p->GetSound(), Roar()) << "LoadData replaces what Sound held";
}

class WavePlayerAudio : public DiskAudio {};

TEST_F(WavePlayerAudio, ActiveOnlyAfterALoopThatReallyStarted)
{
    struct Case {
        const char* what;
        QByteArray sound;
        bool loop, waitToStop;
        bool active, playsAfter;
    };
    const Case cases[] = {
        {"looping", Roar(), true, false, true, true},
        {"looping, asked to wait (plays as a loop)", Click(), true, true, true, true},
        {"once, in the background", Roar(), false, false, false, true},
        {"once, waiting for the end", Click(), false, true, false, false},
        {"looping an unreadable image", QByteArray(300, 'x'), true, false, false, false},
        {"looping a cut-off image", Click().left(40), true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWavePlayer p(nullptr);
        p.LoadData(c.sound);
        p.SetLoop(c.loop);
        p.SetWaitToStop(c.waitToStop);
        const auto start = std::chrono::steady_clock::now();
        p.Play();
        EXPECT_LT(SecondsSince(start), 2.0);
        EXPECT_EQ(p.GetActive(), c.active);
        EXPECT_EQ(SomethingPlays(), c.playsAfter);
        p.Stop();
        EXPECT_FALSE(p.GetActive());
        EXPECT_FALSE(SomethingPlays());
    }
}

TEST_F(WavePlayerAudio, PlayInterruptsWhateverPlays)
{
    // Play() stops first, so even a player that may not stop others takes over.
    ASSERT_TRUE(Play(Roar(), SND_ASYNC | SND_LOOP));
    TWavePlayer p(nullptr);
    p.LoadData(Click());
    p.SetLoop(true);
    ASSERT_EQ(p.FlagWord() & SND_NOSTOP, SND_NOSTOP);
    p.Play();
    EXPECT_TRUE(p.GetActive());
}

TEST_F(WavePlayerAudio, WritingActive)
{
    TWavePlayer p(nullptr);
    p.LoadData(Roar());

    // false -> true plays; a loop makes it stick.
    p.SetLoop(true);
    EXPECT_TRUE(p.setProperty("Active", true));
    EXPECT_TRUE(p.GetActive());
    EXPECT_TRUE(SomethingPlays());

    // true -> true does nothing: a sound stopped behind the player's back stays stopped.
    StopSound();
    p.SetActive(true);
    EXPECT_TRUE(p.GetActive());
    EXPECT_FALSE(SomethingPlays());

    // true -> false stops.
    ASSERT_TRUE(Play(Roar(), SND_ASYNC));
    p.SetActive(false);
    EXPECT_FALSE(p.GetActive());
    EXPECT_FALSE(SomethingPlays());

    // false -> false does nothing: someone else's sound plays on.
    ASSERT_TRUE(Play(Roar(), SND_ASYNC));
    p.SetActive(false);
    EXPECT_TRUE(SomethingPlays());
    StopSound();

    // false -> true without Loop plays the sound once; Active stays false.
    p.SetLoop(false);
    p.SetActive(true);
    EXPECT_FALSE(p.GetActive());
    EXPECT_TRUE(SomethingPlays());
}

TEST_F(WavePlayerAudio, EmptySoundOnlyStops)
{
    TWavePlayer p(nullptr);
    p.SetLoop(true);
    ASSERT_TRUE(Play(Roar(), SND_ASYNC));
    p.Play();
    EXPECT_FALSE(p.GetActive());
    EXPECT_FALSE(SomethingPlays());

    ASSERT_TRUE(Play(Roar(), SND_ASYNC));
    p.SetActive(true);
    EXPECT_FALSE(p.GetActive());
    EXPECT_FALSE(SomethingPlays());
}

TEST_F(WavePlayerAudio, DestroyingThePlayerStopsItsSound)
{
    auto owner = std::make_unique<QObject>();
    auto* p = new TWavePlayer(owner.get());
    p->LoadData(Roar());
    p->SetLoop(true);
    p->Play();
    ASSERT_TRUE(p->GetActive());
    owner.reset(); // the owning window goes, and takes its player with it
    EXPECT_FALSE(SomethingPlays());
}

TEST_F(WavePlayerAudio, WaitToStopHoldsPlayUntilTheEnd)
{
    TWavePlayer p(nullptr);
    p.LoadData(Roar());
    p.SetWaitToStop(true);
    const auto start = std::chrono::steady_clock::now();
    p.Play();
    EXPECT_GE(SecondsSince(start), 2.5);
    EXPECT_FALSE(p.GetActive());
    EXPECT_FALSE(SomethingPlays());
}
