1import React from 'react';

export const Widget = () => <div className="widget">{React.version}</div>;
