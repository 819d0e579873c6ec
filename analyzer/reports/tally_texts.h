#pragma once
// The texts of the tally windows: the view in the status label, the count after it, and
// the period label.

#include "analyzer/browse/browse_state.h"

#include <QString>

#include <functional>

// "全ｱﾄﾞﾚｽ" ... "指定(192.168.*)ｱﾄﾞﾚｽ", the view in a tally window's frame caption.
QString TallyViewName(int kind, const QString& specifiedAddress);
// "全ｱﾄﾞﾚｽ対象" ... "指定(192.168.*)対象", with the list window's "(正常ｱｸｾｽ分)" after it
// when only successful requests were counted.
QString TallyViewText(int kind, const QString& specifiedAddress, bool okOnly);
// "　[集計対象URL = 1,234個]"
QString UrlTallyCountText(qint64 urls);
// "　[ 57件]", the rows of a cross tally
QString CrossTallyCountText(qint64 rows);
// "2003/01/05(日)～2003/01/31(金) ： 25日間"
QString TallyPeriodLabel(const ViewSpanInfo& span);
// `url` shortened to `width` as measured by `measure`: the start and the last path part
// both stay, "…" between them ("/_vti…/owssvr.dll"); when even the last part does not fit,
// its middle goes.
QString ElideUrl(const QString& url, int width, const std::function<int(const QString&)>& measure);
