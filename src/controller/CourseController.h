#pragma once

#include "component/Network.h"
#include "controller/BaseController.h"

// The classroom's server calls: the start page, the course pages of one
// category, a course's detail and the user's marks on a course.
class CourseController : public BaseController {
    Q_OBJECT

public:
    explicit CourseController(QObject* parent = nullptr);

    Q_INVOKABLE void index(int pageNo, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void getByCateId(int pageNo, int cateId, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void detail(int courseId, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void collect(int courseId, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void uncollect(int courseId, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void praise(int courseId, NetworkCallable* callable = nullptr);
    Q_INVOKABLE void unpraise(int courseId, NetworkCallable* callable = nullptr);
};
