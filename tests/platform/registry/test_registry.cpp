/*
 * Checks that a class registered in an ini-file store can be looked up, overwritten and removed,
 * and that the default registry path follows the environment. The first test is one sequence on a
 * single file, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include "inifile.h"
#include "registry.h"
#include "testdb.h"

using qrn::registry::ClassEntry;
using qrn::registry::RegistryStore;

TEST(Registry, RegisterLookupUnregister) {
    qrn::test::TempDir dir;
    RegistryStore store(dir.file("sub/registry.ini"));
    const QString clsid = "{28802588-8ACB-11D7-8C8D-0080C77BA5A4}";
    ClassEntry e;
    EXPECT_FALSE(store.lookup(clsid, &e));
    ASSERT_EQ(store.registerClass(clsid, "qrnsmain.class_qrn", "/opt/qrn/qrnsmain"), "");
    ASSERT_TRUE(store.lookup(clsid, &e));
    EXPECT_EQ(e.serverPath, "/opt/qrn/qrnsmain");
    EXPECT_EQ(e.progId, "qrnsmain.class_qrn");
    // Neither this value nor the next is passed to registerClass; the store supplies "1" for both.
    EXPECT_EQ(e.sockets, "1");
    EXPECT_EQ(e.web, "1");
    // Registering again overwrites the values and keeps one entry.
    ASSERT_EQ(store.registerClass(clsid, "qrnsmain.class_qrn", "/usr/bin/qrnsmain"), "");
    ASSERT_TRUE(store.lookup(clsid, &e));
    EXPECT_EQ(e.serverPath, "/usr/bin/qrnsmain");
    EXPECT_EQ(qrn::IniFile(store.path()).sections().size(), 1);
    ASSERT_EQ(store.unregisterClass(clsid), "");
    EXPECT_FALSE(store.lookup(clsid, &e));
    EXPECT_EQ(store.unregisterClass(clsid), "") << "unregistering twice is harmless";
}

TEST(Registry, DefaultPathFollowsEnvironment) {
    qputenv("QRN_REGISTRY", "/tmp/x/registry.ini");
    EXPECT_EQ(qrn::registry::defaultPath(), "/tmp/x/registry.ini");
    qunsetenv("QRN_REGISTRY");
    // XDG_CONFIG_HOME gives only a base folder, to which qrn/registry.ini is added, while
    // QRN_REGISTRY gives the whole path.
    qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
    EXPECT_EQ(qrn::registry::defaultPath(), "/tmp/cfg/qrn/registry.ini");
}
