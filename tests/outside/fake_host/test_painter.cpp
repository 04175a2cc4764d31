/*
 * Paints what a fake host recorded, or a reference drawing read from text, into black and white
 * pictures that can be compared pixel by pixel. Both ways share one mapping from board inches to
 * pixels, set by a render window, so pictures made with equal windows line up. Items are painted
 * in order, and clear ones paint white over what lies below. The last function chooses a window
 * around the host's drawing, has gerbv render the same file with it and measures how far the two
 * pictures differ.
 */
#include "test_painter.h"

#include "test_support.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <cmath>
#include <map>
#include <numbers>

namespace dova::test {

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// Points along an arc in board units, close enough that the chord stays
// within a fifth of a pixel.
void arc_points(double cx, double cy, double r, double a0, double a1, double dpi, std::vector<QPointF>& out) {
    // The lower limit keeps a zero radius from dividing by zero below.
    const double r_px = std::max(r * dpi, 1e-9);
    // A chord spanning the angle s leaves the arc by r(1 - cos(s/2)); solving for 0.2 pixel gives
    // this step. A radius of 0.1 inch at 1000 dpi is 100 pixels, the step is about 7.25 degrees,
    // and a full circle takes 50 chords. Below 0.1 pixel the cosine would drop under -1, hence the
    // clamp.
    double step = 2 * std::acos(std::max(-1.0, 1 - 0.2 / r_px)) / deg;
    // Written as a negation so that a NaN step is replaced too.
    if (!(step > 0.05)) step = 0.05;
    const int n = std::clamp(static_cast<int>(std::ceil(std::abs(a1 - a0) / step)), 1, 100000);
    // Both end points are included, so n chords give n + 1 points. An end angle below the start
    // angle runs clockwise.
    for (int i = 0; i <= n; ++i) {
        const double a = (a0 + (a1 - a0) * i / n) * deg;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
}

// Circles as fine polygons: the path set operations would flatten curves
// into octagons.
QPainterPath circle_path(double cx, double cy, double r) {
    constexpr int n = 720;
    QPolygonF poly;
    for (int i = 0; i < n; ++i) poly << QPointF(cx + r * std::cos(2 * std::numbers::pi * i / n), cy + r * std::sin(2 * std::numbers::pi * i / n));
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

// Gives the outline in board inches around the aperture's own origin. Polarity is not applied
// here; aperture_path does that.
QPainterPath primitive_path(const host_primitive& p) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    switch (p.type) {
    case host_primitive::shape::circle:
        path = circle_path(p.x, p.y, p.size / 2);
        break;
    case host_primitive::shape::rect:
        path.addRect(QRectF(p.x - p.size / 2, p.y - p.height / 2, p.size, p.height));
        break;
    case host_primitive::shape::polygon: {
        QPolygonF poly;
        for (const geo_point& q : p.points) poly << QPointF(q.x, q.y);
        path.addPolygon(poly);
        path.closeSubpath();
        break;
    }
    case host_primitive::shape::track: {
        // Round-ended track: the two end circles and the body, united so
        // that opposite windings cannot cancel.
        path = circle_path(p.x, p.y, p.size / 2).united(circle_path(p.x2, p.y2, p.size / 2));
        const double len = std::hypot(p.x2 - p.x, p.y2 - p.y);
        // A track of no length has no direction to divide by, and its end circles already form the
        // whole shape.
        if (len > 0) {
            // The normal, half a width long. A track from (0, 0) to (4, 0) of width 2 gives (0,
            // 1), so the body runs from y = -1 to y = 1.
            const double nx = -(p.y2 - p.y) / len * p.size / 2, ny = (p.x2 - p.x) / len * p.size / 2;
            QPolygonF body;
            body << QPointF(p.x + nx, p.y + ny) << QPointF(p.x2 + nx, p.y2 + ny) << QPointF(p.x2 - nx, p.y2 - ny)
                 << QPointF(p.x - nx, p.y - ny);
            QPainterPath b;
            b.addPolygon(body);
            b.closeSubpath();
            path = path.united(b);
        }
        break;
    }
    }
    return path;
}

// Primitives act in their recorded order: a dark one is added and a clear one cuts only what came
// before it. Clear primitives ahead of the first dark one have nothing to cut and are skipped.
QPainterPath aperture_path(const host_aperture& a) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    bool first = true;
    for (const host_primitive& p : a.primitives) {
        const QPainterPath pp = primitive_path(p);
        if (first && p.dark) {
            path = pp;
            first = false;
        } else if (p.dark) {
            path = path.united(pp);
        } else if (!first) {
            path = path.subtracted(pp);
        }
    }
    return path;
}

// A circle aperture's diameter, or -1 when the aperture is no plain circle.
double circle_diameter(const host_aperture* a) {
    // Only the first primitive counts, so a dark circle followed by a clear hole still gives its
    // outer diameter.
    if (!a || a->primitives.empty()) return -1;
    const host_primitive& p = a->primitives.front();
    if (p.type != host_primitive::shape::circle || !p.dark) return -1;
    return p.size;
}

// Looks at the first primitive only; a caller that needs a rectangle without a hole must check the
// count as well. The pointer refers into the host's own aperture.
const host_primitive* plain_rect(const host_aperture* a) {
    if (!a || a->primitives.empty()) return nullptr;
    const host_primitive& p = a->primitives.front();
    return p.type == host_primitive::shape::rect && p.dark ? &p : nullptr;
}

// Sorts the points by x, then y, and builds the lower chain from left to right and the upper chain
// back again. The result runs counter-clockwise with y up.
std::vector<QPointF> convex_hull(std::vector<QPointF> pts) {
    std::sort(pts.begin(), pts.end(), [](const QPointF& a, const QPointF& b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    if (pts.size() < 3) return pts;
    std::vector<QPointF> h(2 * pts.size());
    std::size_t k = 0;
    // Positive when o, a, b turn left. The loops drop the middle point at zero too, which removes
    // duplicates and points on a straight edge.
    const auto cross = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
        h[k++] = pts[i];
    }
    // The limit t protects the finished lower chain: only points added by this second pass may be
    // dropped.
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], pts[i - 1]) <= 0) --k;
        h[k++] = pts[i - 1];
    }
    // The second pass ends on the starting point again, so the last entry is cut off.
    h.resize(k - 1);
    return h;
}

// Paints one picture of one host. It keeps a reference to the host, which must outlive it, and is
// used up by a single run.
class painter {
public:
    painter(const fake_host& host, const render_window& w, double least_stroke_width = 0)
        : host_(host), w_(w), least_(least_stroke_width), image_(w.width_px, w.height_px, QImage::Format_RGB32),
          p_(&image_) {
        image_.fill(Qt::white);
        // Without antialiasing every pixel is either black or white, which keeps the comparison
        // masks sharp.
        p_.setRenderHint(QPainter::Antialiasing, false);
        // Board y points up and picture y down, so y is negated and shifted by the height. With
        // 100 dpi, origin (-0.5, -0.5) and 100 x 100 pixels, board point (0, 0) lands on pixel
        // (50, 50).
        to_px_ = QTransform(w.dpi, 0, 0, -w.dpi, -w.origin_x * w.dpi, w.height_px + w.origin_y * w.dpi);
    }

    QImage run(const std::function<bool(const host_item&)>& wanted = nullptr) {
        for (const host_item& it : host_.items)
            if (!wanted || wanted(it)) item(it);
        // Painting must have ended before the image is handed out, so nothing can be drawn after
        // this.
        p_.end();
        return image_;
    }

private:
    // Uniting paths is slow and an aperture is often flashed many times, so each outline is built
    // once. An unknown number is cached as an empty path. References stay valid while others are
    // added, since a map does not move its entries.
    const QPainterPath& aperture(int32_t n) {
        const auto it = cache_.find(n);
        if (it != cache_.end()) return it->second;
        const host_aperture* a = host_.aperture(n);
        return cache_[n] = a ? aperture_path(*a) : QPainterPath();
    }

    void fill(const QPainterPath& board_path, bool dark) {
        // An outline pen would make the shape larger than its path.
        p_.setPen(Qt::NoPen);
        p_.setBrush(dark ? Qt::black : Qt::white);
        p_.drawPath(to_px_.map(board_path));
    }

    // Sweeps the aperture along a polyline given in board units.
    void stroke(const std::vector<QPointF>& pts, int32_t dcode, bool dark) {
        const host_aperture* a = host_.aperture(dcode);
        if (!a || pts.empty()) return;
        // A lone rectangle is swept exactly: the area it covers along a straight segment is the
        // convex hull of its corners at both ends. A rectangle with further primitives takes the
        // round pen below.
        if (const host_primitive* r = plain_rect(a); r && a->primitives.size() == 1) {
            // A single point gets one pass with both ends equal, which leaves the rectangle
            // itself.
            for (std::size_t i = 0; i + 1 < pts.size() || (pts.size() == 1 && i == 0); ++i) {
                const QPointF p0 = pts[i], p1 = pts.size() == 1 ? pts[0] : pts[i + 1];
                std::vector<QPointF> corners;
                // Bit 0 of k picks left or right, bit 1 bottom or top. A 2 x 4 rectangle moved
                // from (0, 0) to (10, 0) covers x from -1 to 11 and y from -2 to 2.
                for (const QPointF& c : {p0, p1})
                    for (int k = 0; k < 4; ++k)
                        corners.emplace_back(c.x() + r->x + ((k & 1) ? r->size : -r->size) / 2,
                                             c.y() + r->y + ((k & 2) ? r->height : -r->height) / 2);
                QPolygonF hull;
                for (const QPointF& q : convex_hull(corners)) hull << q;
                QPainterPath path;
                path.addPolygon(hull);
                path.closeSubpath();
                fill(path, dark);
            }
            return;
        }
        double d = circle_diameter(a);
        if (d < 0) {
            // Other shapes: a round pen as wide as the aperture's smaller extent.
            const QRectF b = aperture(dcode).boundingRect();
            d = std::min(b.width(), b.height());
        }
        // The least width applies to round pens only; swept rectangles and flashes keep their
        // size.
        d = std::max(d, least_);
        // The points are mapped to pixels beforehand, so the width has to be in pixels as well.
        QPen pen(dark ? Qt::black : Qt::white, d * w_.dpi, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        QPolygonF poly;
        for (const QPointF& q : pts) poly << to_px_.map(q);
        if (poly.size() == 1 || (poly.size() == 2 && poly[0] == poly[1])) {
            // A zero-length stroke leaves the aperture's dot.
            p_.setPen(Qt::NoPen);
            p_.setBrush(dark ? Qt::black : Qt::white);
            p_.drawEllipse(poly[0], d * w_.dpi / 2, d * w_.dpi / 2);
            return;
        }
        p_.drawPolyline(poly);
    }

    void segments_to_points(const std::vector<arc_vertex>& segs, std::vector<QPointF>& pts) {
        for (const arc_vertex& v : segs) {
            // With equal angles or no diameter the vertex is a plain point at (x, y); otherwise
            // (x, y) is the centre of an arc, and its points are added from start to end angle.
            const bool plain = std::abs(v.end_angle - v.start_angle) < 1e-10 || v.diameter < 1e-10;
            if (plain)
                pts.emplace_back(v.x, v.y);
            else
                arc_points(v.x, v.y, v.diameter / 2, v.start_angle, v.end_angle, w_.dpi, pts);
        }
    }

    void item(const host_item& it) {
        switch (it.type) {
        case host_item::kind::flash: {
            const QPainterPath& a = aperture(it.dcode);
            if (a.isEmpty()) return;
            // Turned, then mirrored in x when the flash has the mirror code
            // (slot 20), as the host draws it.
            QTransform t;
            // QTransform applies the step added last first, so the shape is turned, mirrored and
            // only then moved. At 90 degrees with contour set, the aperture point (0, 1) turns to
            // (-1, 0), is mirrored to (1, 0) and lands at (x + 1, y). Another order would mirror
            // the position or the angle.
            t.translate(it.x, it.y);
            if (it.contour) t.scale(-1, 1);
            t.rotate(it.angle);
            fill(t.map(a), it.dark);
            break;
        }
        case host_item::kind::trace:
        case host_item::kind::polyline: {
            std::vector<QPointF> pts;
            for (const geo_point& q : it.points) pts.emplace_back(q.x, q.y);
            // Repeating the first point makes the pen draw the closing edge as well.
            if (it.closed && !pts.empty()) pts.push_back(pts.front());
            stroke(pts, it.dcode, it.dark);
            break;
        }
        case host_item::kind::arc: {
            std::vector<QPointF> pts;
            arc_points(it.x, it.y, it.diameter / 2, it.start, it.end, w_.dpi, pts);
            stroke(pts, it.dcode, it.dark);
            break;
        }
        case host_item::kind::arc_trace: {
            std::vector<QPointF> pts;
            segments_to_points(it.segments, pts);
            stroke(pts, it.dcode, it.dark);
            break;
        }
        case host_item::kind::region:
        case host_item::kind::arc_region: {
            std::vector<QPointF> pts;
            if (it.type == host_item::kind::region)
                for (const geo_point& q : it.points) pts.emplace_back(q.x, q.y);
            else
                segments_to_points(it.segments, pts);
            QPainterPath path;
            // With winding fill, parts that an outline goes round twice in the same direction stay
            // filled.
            path.setFillRule(Qt::WindingFill);
            QPolygonF poly;
            for (const QPointF& q : pts) poly << q;
            path.addPolygon(poly);
            path.closeSubpath();
            fill(path, it.dark);
            break;
        }
        // Text leaves no pixels, so a picture comparison says nothing about it.
        case host_item::kind::text:
            break;
        }
    }

    const fake_host& host_;
    render_window w_;
    double least_;  // [inch]
    // Must stay declared before the QPainter: members are built in this order, and the painter
    // opens on the image.
    QImage image_;
    QPainter p_;
    QTransform to_px_;
    std::map<int32_t, QPainterPath> cache_;
};

}  // namespace

QImage paint_host(const fake_host& host, const render_window& window) { return painter(host, window).run(); }

QImage paint_host_layer(const fake_host& host, int layer, std::initializer_list<host_item::kind> kinds,
                        const render_window& window) {
    const std::vector<host_item::kind> wanted(kinds);
    return painter(host, window).run([&](const host_item& it) {
        // An empty list of kinds matches nothing and gives a white picture.
        return it.layer == layer && std::find(wanted.begin(), wanted.end(), it.type) != wanted.end();
    });
}

QImage paint_host_items(const fake_host& host, const std::function<bool(const host_item&)>& wanted,
                        const render_window& window, double least_stroke_width) {
    return painter(host, window, least_stroke_width).run(wanted);
}

std::vector<reference_item> parse_reference_drawing(const std::string& text) {
    std::vector<reference_item> items;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
        // Lines with fewer than three fields, blank ones included, are skipped.
        if (f.size() < 3) continue;
        reference_item item{f[0], f[1], std::strtod(f[2].c_str(), nullptr), {}, {}};
        for (std::size_t k = 3; k < f.size(); ++k) {
            if (f[k] == "|") {
                // Stores the index of the point that comes next. Three points, a bar and four
                // points give starts = {3}.
                item.starts.push_back(item.points.size());
                continue;
            }
            std::istringstream xy(f[k]);
            geo_point p;
            xy >> p.x >> p.y;
            item.points.push_back(p);
        }
        items.push_back(std::move(item));
    }
    return items;
}

QImage paint_reference(const std::vector<reference_item>& items, const std::string& layer, const render_window& w,
                       double least_stroke_width) {
    QImage image(w.width_px, w.height_px, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The same mapping as in the painter class; the two must change together or the pictures shift
    // against each other.
    const QTransform to_px(w.dpi, 0, 0, -w.dpi, -w.origin_x * w.dpi, w.height_px + w.origin_y * w.dpi);
    for (const reference_item& d : items) {
        if (d.layer != layer || d.points.empty()) continue;
        QPolygonF poly;
        for (const geo_point& q : d.points) poly << to_px.map(QPointF(q.x, q.y));
        if (d.what == "stroke") {
            p.setPen(QPen(Qt::black, std::max(d.width, least_stroke_width) * w.dpi, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(poly);
            continue;
        }
        QPainterPath path;
        // With several contours the inner ones are holes whatever their direction, which needs the
        // odd-even rule.
        path.setFillRule(d.starts.empty() ? Qt::WindingFill : Qt::OddEvenFill);
        std::size_t from = 0;
        // One pass more than there are starts, because the last contour ends with the points:
        // starts {3} and 7 points give 0 to 3 and 3 to 7.
        for (std::size_t k = 0; k <= d.starts.size(); ++k) {
            const std::size_t to = k < d.starts.size() ? d.starts[k] : static_cast<std::size_t>(poly.size());
            if (to > from) {
                path.addPolygon(poly.mid(static_cast<qsizetype>(from), static_cast<qsizetype>(to - from)));
                path.closeSubpath();
            }
            from = to;
        }
        p.setPen(Qt::NoPen);
        // Anything that is neither a stroke nor a fill erases what lies below it.
        p.setBrush(d.what == "fill" ? Qt::black : Qt::white);
        p.drawPath(path);
    }
    p.end();
    return image;
}

// Counts the points alone, not the stroke widths around them. Without points the result stays
// geo_rect_empty.
geo_rect reference_bounds(const std::vector<reference_item>& items) {
    geo_rect box = geo_rect_empty;
    for (const reference_item& d : items)
        for (const geo_point& q : d.points)
            box = {std::min(box.x1, q.x), std::min(box.y1, q.y), std::max(box.x2, q.x), std::max(box.y2, q.y)};
    return box;
}

render_window window_around(const geo_rect& b, int max_px, double max_dpi) {
    render_window w;
    if (b.x1 > b.x2) return w;
    // The margin is 5 percent per side, but at least 0.02 inch, so a flat box still gets a
    // picture. A 10 x 5 inch box becomes 11 x 5.5; with max_px 2200 and a high enough max_dpi that
    // gives 200 dpi and 2200 x 1100 pixels.
    const double mx = std::max(0.02, (b.x2 - b.x1) * 0.05), my = std::max(0.02, (b.y2 - b.y1) * 0.05);
    const double width = b.x2 - b.x1 + 2 * mx, height = b.y2 - b.y1 + 2 * my;
    w.dpi = std::min(max_dpi, std::floor(max_px / std::max(width, height)));
    // For a drawing more than max_px inches long this wins over the pixel limit, and the picture
    // gets larger than max_px.
    if (w.dpi < 1) w.dpi = 1;
    w.origin_x = b.x1 - mx;
    w.origin_y = b.y1 - my;
    w.width_px = std::max(1, static_cast<int>(std::ceil(width * w.dpi)));
    w.height_px = std::max(1, static_cast<int>(std::ceil(height * w.dpi)));
    return w;
}

gerbv_comparison compare_with_gerbv(const fake_host& host, const std::filesystem::path& file, const std::string& name,
                                    double max_share) {
    gerbv_comparison c;
    const geo_rect b = host.bounds();
    // Without an extent in x a fixed window of one inch around the origin is used, so gerbv still
    // runs.
    const render_window w = b.x1 < b.x2 ? window_around(b) : render_window{100, -0.5, -0.5, 100, 100};
    c.dpi = w.dpi;
    const platform::temp_folder folder;
    const std::filesystem::path png = folder.path() / "gerbv.png";
    // When the folder failed gerbv is not started and has set no error, so the text is filled in
    // below.
    if (!folder.ok() || !render_with_gerbv(file, w, png, &c.error)) {
        if (c.error.empty()) c.error = "no temporary folder";
        return c;
    }
    const QImage theirs(QString::fromStdString(png.string()));
    const QImage ours = paint_host(host, w);
    c.difference = compare_masks(mask_of(ours, qRgb(255, 255, 255)), mask_of(theirs, qRgb(255, 255, 255)));
    if (!c.difference.same_size) {
        c.error = "pictures of different sizes";
        return c;
    }
    c.share = c.difference.share();
    // Both pictures are kept only when the share is above the limit. The caller still has to judge
    // the returned share; going over the limit sets no error.
    if (c.share > max_share) {
        std::filesystem::create_directories("render-failures");
        const std::string stem = "render-failures/" + name;
        ours.save(QString::fromStdString(stem + "-ours.png"));
        theirs.save(QString::fromStdString(stem + "-gerbv.png"));
    }
    return c;
}

}  // namespace dova::test
