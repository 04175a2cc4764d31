#pragma once

#include <QImage>

#include <functional>
#include <map>
#include <string>
#include <utility>

// Pictures by file name, each decoded at its first request. One build of the
// menus and toolbars shows many pictures more than once: a button's picture
// is its menu item's too, and a button without a hot picture shows its
// normal one again under the mouse. Not a store for the program's life: it
// lives as long as the build that asks, so a changed picture pack is read
// again by the next build.
class picture_once {
public:
    using loader = std::function<QImage(const char* name)>;

    explicit picture_once(loader source) : source_(std::move(source)) {}
    picture_once(const picture_once&) = delete;
    picture_once& operator=(const picture_once&) = delete;

    // The source's picture of name; a null image for a null name or without
    // a source. A name the source had no picture for is not asked again.
    QImage operator()(const char* name);

    // A loader that asks this object, which must outlive it; empty while
    // there is no source, so callers that skip pictures without a loader
    // still do.
    loader as_loader();

private:
    loader source_;
    std::map<std::string, QImage, std::less<>> decoded_;
};
